// The console's call actions: transferring the current call.
#include "home_screen.h"

#include "dialogs.h"

void HomeScreen::transfer()
{
    if (!m_busy) run(transferDialog());
}

// Asks for the destination and the kind of transfer, then sends the request. The outcome is told
// by toast, and failures are caught here, so none reaches run().
QCoro::Task<> HomeScreen::transferDialog()
{
    if (!m_call) {
        toast(QStringLiteral("Sem chamada ativa para transferir."));
        co_return;
    }
    // Taken before the dialog, since the screen may be gone by the time the agent answers.
    const auto alive = this->alive();
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Transferir chamada")},
                       {QStringLiteral("caption"), QStringLiteral("Ramal / destino")},
                       {QStringLiteral("hint"), QStringLiteral("Ex: 200")},
                       {QStringLiteral("switchText"), QStringLiteral("Transferência assistida")},
                       {QStringLiteral("blindText"), QStringLiteral("Cega (passa direto)")},
                       {QStringLiteral("attendedText"), QStringLiteral("Fala antes de passar")},
                       {QStringLiteral("cancelLabel"), QStringLiteral("Cancelar")},
                       {QStringLiteral("okLabel"), QStringLiteral("Transferir")}};
    const QVariant answer = co_await dialogs().ask(QStringLiteral("transfer"), std::move(params));
    if (!alive) co_return;
    const QVariantMap chosen = answer.toMap();
    // An invalid or empty answer means no choice was made, so it ends quietly; a blank destination
    // is told to the agent instead.
    if (!answer.isValid() || chosen.isEmpty()) co_return;
    const QString destination = chosen.value(QStringLiteral("destination")).toString().trimmed();
    // A missing "attended" reads as false, which makes the transfer blind.
    const bool attended = chosen.value(QStringLiteral("attended")).toBool();
    if (destination.isEmpty()) {
        toast(QStringLiteral("Informe o ramal de destino."));
        co_return;
    }
    setBusy(true);
    try {
        co_await m_api.transferCall(m_agent, destination, attended);
        if (alive)
            toast(attended ? QStringLiteral("Transferência assistida iniciada para ") + destination +
                                 QStringLiteral(".")
                           : QStringLiteral("Chamada transferida para ") + destination + QStringLiteral("."));
    } catch (const std::exception &e) {
        if (alive) toast(failureText(e, QStringLiteral("Falha ao transferir: ")));
    }
    // Reached after success and failure alike, so the console does not stay busy after a refused
    // transfer.
    if (alive) setBusy(false);
}
