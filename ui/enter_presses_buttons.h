#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

// Enter and Return act on the focused button as Space does (Qt Quick's buttons answer Space
// only): a keyboard user expects either. Filters one window's keys; owned by it.
class EnterPressesButtons : public QObject
{
    Q_OBJECT
public:
    static void install(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterPressesButtons(QQuickWindow *window);

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_pressed; // the button an Enter press went to, until its release
};
