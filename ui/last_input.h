// Whether the agent last worked by the keyboard or by a pointer, seen on every input event the
// application gets: what gives the keyboard back (a dialog that closed) rings the control only
// for a keyboard user, whatever focus changes happened meanwhile.
#pragma once

#include <QObject>

class LastInput : public QObject
{
public:
    // The application's one watcher, made on first use.
    static const LastInput &instance();

    bool keyboard() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_keyboard = false;
};
