/*
 * Turns each question of the console into a dialog kind with a map of parameters, waits for the
 * page's answer and converts it to a typed value. An invalid answer means the dialog was dismissed
 * and gives nullopt. Nothing here keeps state or shows a notice: the caller decides what an empty
 * result means and checks after the wait that it still exists itself.
 */
#include "home_requests.h"

QCoro::Task<std::optional<TransferTarget>> askTransferTarget(ScreenDialogs dialogs)
{
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Transferir chamada")},
                       {QStringLiteral("caption"), QStringLiteral("Ramal / destino")},
                       {QStringLiteral("hint"), QStringLiteral("Ex: 200")},
                       {QStringLiteral("switchText"), QStringLiteral("Transferência assistida")},
                       {QStringLiteral("blindText"), QStringLiteral("Cega (passa direto)")},
                       {QStringLiteral("attendedText"), QStringLiteral("Fala antes de passar")},
                       {QStringLiteral("cancelLabel"), QStringLiteral("Cancelar")},
                       {QStringLiteral("okLabel"), QStringLiteral("Transferir")}};
    const QVariant answer = co_await dialogs.ask(QStringLiteral("transfer"), std::move(params));
    const QVariantMap chosen = answer.toMap();
    // An answer that is not a map converts to an empty one and counts as dismissed. A map with an
    // empty destination does not: it is returned for the caller to judge.
    if (!answer.isValid() || chosen.isEmpty()) co_return std::nullopt;
    co_return TransferTarget{chosen.value(QStringLiteral("destination")).toString().trimmed(),
                             chosen.value(QStringLiteral("attended")).toBool()};
}

QCoro::Task<std::optional<BreakType>> pickBreak(ScreenDialogs dialogs, BreakList &list)
{
    // Copied before the wait, so the answered index is checked and used against the rows as they
    // stood when the picker opened, even if the list is refilled meanwhile.
    const QList<BreakType> breaks = list.breaks();
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Motivo da pausa")},
                       {QStringLiteral("hint"), QStringLiteral("Pesquisar pausa...")},
                       {QStringLiteral("emptyText"), QStringLiteral("Nenhuma pausa encontrada")},
                       {QStringLiteral("breaks"), QVariant::fromValue(&list)}};
    const QVariant answer = co_await dialogs.ask(QStringLiteral("breakPicker"), std::move(params));
    bool ok = false;
    const int index = answer.toInt(&ok);
    // toInt() returns 0 on failure, which is also the first row, so without `ok` an unreadable
    // answer would choose the first break.
    if (!answer.isValid() || !ok || index < 0 || index >= breaks.size()) co_return std::nullopt;
    co_return breaks.at(index);
}

QCoro::Task<std::optional<QString>> pickMenuAction(ScreenDialogs dialogs, QVariantList sections)
{
    QVariantMap params{{QStringLiteral("sections"), std::move(sections)}};
    const QVariant action = co_await dialogs.ask(QStringLiteral("menu"), std::move(params));
    if (!action.isValid()) co_return std::nullopt;
    co_return action.toString();
}
