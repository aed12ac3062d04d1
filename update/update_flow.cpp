#include "update_flow.h"

#include "api_exception.h"
#include "dialogs.h"
#include "notices.h"
#include "screen.h"
#include "update_info.h"

#include <QtMath>

namespace {

// The process-wide flow slot, held for as long as one flow runs.
class FlowSlot
{
public:
    explicit FlowSlot(bool &running) : m_running(running), m_held(!running) { m_running = true; }
    ~FlowSlot()
    {
        if (m_held) m_running = false;
    }
    FlowSlot(const FlowSlot &) = delete;
    FlowSlot &operator=(const FlowSlot &) = delete;
    bool held() const { return m_held; }

private:
    bool &m_running;
    bool m_held;
};

} // namespace

QString UpdateProgress::percentText() const
{
    if (m_value <= 0) return QStringLiteral("...");
    return QString::number(qRound(m_value * 100)) + QStringLiteral("%");
}

void UpdateProgress::setStatus(const QString &status)
{
    if (status == m_status) return;
    m_status = status;
    emit changed();
}

void UpdateProgress::setValue(double value)
{
    if (value == m_value) return;
    m_value = value;
    emit changed();
}

UpdateFlow::UpdateFlow(Updater updater) : m_updater(std::move(updater)) {}

void UpdateFlow::start(Updater updater, Screen *screen)
{
    // The task is dropped on purpose: it runs to its end on its own copy of the flow.
    UpdateFlow(std::move(updater)).check(screen);
}

QCoro::Task<> UpdateFlow::check(QPointer<Screen> screen) const
{
    return checkOn(*this, std::move(screen));
}

QCoro::Task<> UpdateFlow::windowsUpdate(QPointer<Screen> screen, UpdateInfo info) const
{
    return downloadOn(*this, std::move(screen), std::move(info));
}

void UpdateFlow::snack(Screen *screen, const QString &text)
{
    if (screen && screen->isShown()) screen->notices().toast(text, Notices::kDefaultMs);
}

QVariantMap UpdateFlow::offerParams(const UpdateInfo &info)
{
    return QVariantMap{
        {QStringLiteral("title"), QStringLiteral("Atualização disponível")},
        {QStringLiteral("heading"), QStringLiteral("Versão ") + info.version + QStringLiteral(" · build ") +
                                        QString::number(info.build)},
        {QStringLiteral("notesHeading"), QStringLiteral("Novidades:")},
        {QStringLiteral("notes"), info.notes.value_or(QString()).trimmed()},
        {QStringLiteral("question"),
         QStringLiteral("Baixar e instalar agora? O app vai fechar durante a instalação.")},
        {QStringLiteral("noLabel"), QStringLiteral("Agora não")},
        {QStringLiteral("yesLabel"), QStringLiteral("Atualizar")},
    };
}

QCoro::Task<> UpdateFlow::checkOn(UpdateFlow flow, QPointer<Screen> screen)
{
    const FlowSlot slot(s_running);
    if (!slot.held()) co_return;
    std::optional<UpdateInfo> info;
    try {
        info = co_await flow.m_updater.check();
    } catch (const std::exception &e) {
        snack(screen, prefixedFailure(e, QStringLiteral("Falha ao verificar: ")));
        co_return;
    }
    if (!screen || !screen->isShown()) co_return;
    if (!info) {
        snack(screen, QStringLiteral("Nao consegui verificar atualizacoes."));
        co_return;
    }
    if (!info->isNewer()) {
        snack(
            screen,
            QStringLiteral("Voce ja esta na versao mais recente (build %1).").arg(UpdateInfo::kRunningBuild));
        co_return;
    }
    QVariantMap params = offerParams(*info);
    QString kind = kOfferKind; // built before the co_await: GCC 12 may destroy temporaries there twice
    const QVariant answer = co_await screen->dialogs().ask(std::move(kind), std::move(params));
    // Only the "Atualizar" button answers yes; any other way of closing is a no.
    if (answer.typeId() != QMetaType::Bool || !answer.toBool()) co_return;
    UpdateInfo offered = std::move(*info);
    co_await download(std::move(flow), screen, std::move(offered));
}

QCoro::Task<> UpdateFlow::downloadOn(UpdateFlow flow, QPointer<Screen> screen, UpdateInfo info)
{
    const FlowSlot slot(s_running);
    if (!slot.held()) co_return;
    co_await download(std::move(flow), screen, std::move(info));
}

QCoro::Task<> UpdateFlow::download(UpdateFlow flow, QPointer<Screen> screen, UpdateInfo info)
{
    if (!screen || !screen->isShown()) co_return;
    Dialogs &dialogs = screen->dialogs().all(); // the progress dialog belongs to the flow, not the screen

    // Kept by the dialogs' owner, which outlives the page that borrows it: a failed flow leaves
    // this one small object behind rather than pull it from under a page that is closing.
    auto *progress = new UpdateProgress(&dialogs);
    QQmlEngine::setObjectOwnership(progress, QQmlEngine::CppOwnership);
    QPointer<UpdateProgress> watched(progress);
    progress->setValue(0);
    progress->setStatus(QStringLiteral("Baixando a nova versao..."));

    // The dialog stays open while the download runs, whatever the agent presses: a second
    // "Atualizar" must not be reachable. The flow closes it itself on failure.
    QPointer<DialogRequest> request;
    const auto grab = QObject::connect(&dialogs, &Dialogs::requested, progress, [&request](DialogRequest *r) {
        if (!request) request = r;
    });
    QVariantMap params{{QStringLiteral("progress"), QVariant::fromValue<QObject *>(progress)},
                       {QStringLiteral("dismissable"), false}};
    dialogs.ask(kProgressKind, std::move(params)); // not awaited: it ends when the flow closes it
    QObject::disconnect(grab);

    try {
        Updater::Progress report = [watched](double fraction) {
            if (watched) watched->setValue(fraction);
        };
        co_await flow.m_updater.downloadAndInstall(std::move(info), std::move(report));
    } catch (const std::exception &e) {
        if (request) request->dismiss();
        snack(screen, prefixedFailure(e, QStringLiteral("Falha no download: ")));
    }
}
