#include "last_input.h"

#include <QCoreApplication>
#include <QEvent>

const LastInput &LastInput::instance()
{
    static LastInput *watcher = [] {
        QCoreApplication *application = QCoreApplication::instance();
        auto *made = new LastInput(application);
        if (application) application->installEventFilter(made);
        return made;
    }();
    return *watcher;
}

bool LastInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_keyboard = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_keyboard = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
