// Window control behind one seam: the application registers its window, screens ask for it
// to come forward. Failures are swallowed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <optional>

class WindowControl : public QObject
{
    Q_OBJECT

public:
    static WindowControl &instance();

    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    // Show, centre, focus.
    void popToFront();
    // Show and focus, where it is.
    void showAndFocus();
    // Resize and centre (the console's own size back).
    void setSize(QSize size);
    // Resize where it is (the script panel widens the window), moved only as far as it takes to
    // stay inside the screen's free area; back where it was once it is no larger than before.
    void resize(QSize size);

    int popCount() const { return m_popCount; }

signals:
    void poppedToFront();
    void resized(QSize size);

private:
    QPointer<QWindow> m_window;
    int m_popCount = 0;
    // Where the window was before a resize moved it to fit, and its size then.
    std::optional<QPoint> m_placeBeforeMove;
    QSize m_sizeBeforeMove;
};

// Brings the window to the front: show, centre on the screen, focus.
void popWindowToFront();
// Centres a window on its screen.
void centreWindow(QWindow *window);
// Moves a window, frame included, inside its screen's free area (left and up as far as needed).
// True when it moved.
bool keepInsideScreen(QWindow *window);
