// The console's pause: choosing a break from the backend's list, and resuming.
#include "home_screen.h"

#include "dialogs.h"

void HomeScreen::togglePause()
{
    if (m_busy) return;
    if (m_paused)
        run(unpause());
    else
        run(pauseDialog());
}

QCoro::Task<> HomeScreen::pauseDialog()
{
    const auto alive = this->alive();
    setBusy(true);
    try {
        const QList<BreakType> breaks = co_await m_api.getBreaks();
        if (!alive) co_return;
        QVariantList rows;
        for (const BreakType &b : breaks)
            rows.append(QVariantMap{{QStringLiteral("name"), b.name},
                                    {QStringLiteral("description"), b.description.value_or(QString())}});
        QVariantMap params{{QStringLiteral("title"), QStringLiteral("Motivo da pausa")},
                           {QStringLiteral("hint"), QStringLiteral("Pesquisar pausa...")},
                           {QStringLiteral("emptyText"), QStringLiteral("Nenhuma pausa encontrada")},
                           {QStringLiteral("breaks"), rows}};
        const QVariant answer = co_await dialogs().ask(QStringLiteral("breakPicker"), std::move(params));
        if (!alive) co_return;
        bool ok = false;
        const int index = answer.toInt(&ok);
        if (answer.isValid() && ok && index >= 0 && index < breaks.size()) {
            const BreakType chosen = breaks.at(index);
            co_await m_api.pause(m_agent, chosen.id);
            if (!alive) co_return;
            setPaused(true);
            setPauseBanner(QStringLiteral("Em pausa: ") + chosen.name);
        }
    } catch (const ApiException &e) {
        if (alive) toast(e.message());
    } catch (const std::exception &) {
    }
    if (alive) setBusy(false);
}

QCoro::Task<> HomeScreen::unpause()
{
    const auto alive = this->alive();
    setBusy(true);
    try {
        co_await m_api.unpause(m_agent);
        if (!alive) co_return;
        setPaused(false);
        setPauseBanner(QString());
    } catch (const ApiException &e) {
        if (alive) {
            toast(e.message());
            run(checkPending(false));
        }
    } catch (const std::exception &) {
    }
    if (alive) setBusy(false);
}
