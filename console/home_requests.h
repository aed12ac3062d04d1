// The console's own dialog requests, typed: what the page is asked to show and what its answer
// means, in one place (the pages answer plain values).
#pragma once

#include "break_list.h"
#include "break_type.h"
#include "screen.h"

#include <QCoroTask>
#include <optional>

struct TransferTarget
{
    QString destination; // as typed, trimmed; may be empty
    bool attended = false;
};

// "Transferir chamada": where to and how; none when dismissed.
QCoro::Task<std::optional<TransferTarget>> askTransferTarget(ScreenDialogs dialogs);

// "Motivo da pausa": one of the breaks `list` holds (the search narrows it in the page); none
// when dismissed. `list` belongs to the console, so the page never holds a list that is gone.
QCoro::Task<std::optional<BreakType>> pickBreak(ScreenDialogs dialogs, BreakList &list);

// The menu sheet's tiles in `sections`; the chosen tile's action key, none when dismissed.
QCoro::Task<std::optional<QString>> pickMenuAction(ScreenDialogs dialogs, QVariantList sections);
