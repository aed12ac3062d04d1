// The console's call actions: transferring the current call.
#include "home_screen.h"

#include "home_requests.h"

void HomeScreen::transfer()
{
    // The dialog runs inside the action, so the console counts as busy from its opening until the
    // transfer request ends.
    m_actions.start([this] { return transferDialog(); }, QStringLiteral("Falha ao transferir: "),
                    ActionRunner::Report::Notice, ActionRunner::Wording::RefusalAlone);
}

QCoro::Task<> HomeScreen::transferDialog()
{
    if (!hasCall()) {
        toast(QStringLiteral("Sem chamada ativa para transferir."));
        co_return;
    }
    // Taken before the first wait, because the console may be gone when the dialog or the request
    // returns.
    const auto alive = this->alive();
    const std::optional<TransferTarget> target = co_await askTransferTarget(dialogs());
    if (!alive || !target) co_return;
    const QString destination = target->destination;
    const bool attended = target->attended;
    // The destination arrives trimmed, so spaces alone end here as well. Dismissing the dialog is
    // silent; confirming it without a destination gets this notice.
    if (destination.isEmpty()) {
        toast(QStringLiteral("Informe o ramal de destino."));
        co_return;
    }
    co_await m_api.transferCall(m_agent, destination, attended);
    if (!alive) co_return;
    toast(attended
              ? QStringLiteral("Transferência assistida iniciada para ") + destination + QStringLiteral(".")
              : QStringLiteral("Chamada transferida para ") + destination + QStringLiteral("."));
}
