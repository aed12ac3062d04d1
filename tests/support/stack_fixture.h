// A screen stack with its dialogs and notices, as the application has them, for screen tests
// that need no window.
#pragma once

#include "dialogs.h"
#include "notices.h"
#include "screen_stack.h"

#include <QPointer>

struct StackFixture
{
    Dialogs dialogs;
    Notices notices;
    ScreenStack stack{dialogs, notices};

    // The top screen as `T`, or nullptr when the top is something else.
    template <typename T> T *top() const { return qobject_cast<T *>(stack.top()); }
};
