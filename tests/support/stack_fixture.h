// A screen stack with its dialogs and notices, as the application has them, for screen tests
// that need no window.
#pragma once

#include "dialogs.h"
#include "notices.h"
#include "recording_actions.h"
#include "screen_stack.h"

#include <QPointer>

struct StackFixture
{
    Dialogs dialogs;
    Notices notices;
    // What screens asked of the browser and the clipboard.
    RecordingActions desktop;
    ScreenStack stack{dialogs, notices};

    StackFixture() { stack.setDesktop(&desktop); }

    // The top screen as `T`, or nullptr when the top is something else.
    template <typename T> T *top() const { return qobject_cast<T *>(stack.top()); }
};
