// Finding and driving items of a real page in page tests.
#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

// Visual children, depth first (pages made by a StackView are not QObject children of the window).
inline QQuickItem *findVisual(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    if (match(root)) return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findVisual(child, match)) return found;
    return nullptr;
}

// The item called `name` in the window, shown or not.
inline QQuickItem *findNamed(QQuickWindow *window, const QString &name)
{
    return findVisual(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; });
}

// The visible item called `name` in the window.
inline QQuickItem *findShownNamed(QQuickWindow *window, const QString &name)
{
    return findVisual(window->contentItem(),
                      [&](QQuickItem *item) { return item->objectName() == name && item->isVisible(); });
}

// The first visible item whose `text` is `text`.
inline QQuickItem *findShownText(QQuickItem *root, const QString &text)
{
    return findVisual(root, [&](QQuickItem *item) {
        return item->isVisible() && item->property("text").toString() == text;
    });
}

inline bool pageShowsText(QQuickItem *root, const QString &text)
{
    return findShownText(root, text) != nullptr;
}

inline void clickItem(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

inline void typeText(QQuickWindow *window, const QByteArray &text)
{
    for (const char ch : text)
        QTest::keyClick(window, ch);
}

// Moves the focus with Tab until it is in the item called `name`; false after 40 presses.
inline bool tabTo(QQuickWindow *window, const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName() == name) return true;
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return false;
}

// Visible controls a screen reader would reach without a name ("class/objectName" each): buttons,
// boxes, fields and list items, and any text the Tab key stops at.
inline QStringList unnamedControls(QQuickItem *root)
{
    QStringList found;
    findVisual(root, [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() == 0) return false;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (!iface) return false;
        switch (iface->role()) {
        case QAccessible::StaticText:
            if (!item->activeFocusOnTab()) break;
            [[fallthrough]];
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::ListItem:
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                found.append(QString::fromLatin1(item->metaObject()->className()) + u'/' +
                             item->objectName());
            break;
        default:
            break;
        }
        return false;
    });
    return found;
}

// Names that two or more visible buttons share: a screen reader would say one word for two actions.
inline QStringList sharedButtonNames(QQuickItem *root)
{
    QStringList names;
    findVisual(root, [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() == 0) return false;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (iface && iface->role() == QAccessible::Button) names.append(iface->text(QAccessible::Name));
        return false;
    });
    QStringList shared;
    for (const QString &name : names)
        if (names.count(name) > 1 && !shared.contains(name)) shared.append(name);
    return shared;
}

// Something on the window still moves: a page transition, or a popup (dialog, sheet, menu)
// that is shown but not yet fully open.
inline bool windowMoves(QQuickWindow *window)
{
    return findVisual(window->contentItem(), [](QQuickItem *item) {
               if (item->inherits("QQuickStackView")) return item->property("busy").toBool();
               if (!item->inherits("QQuickPopupItem") || !item->isVisible()) return false;
               const QObject *popup = item->parent();
               return popup && !popup->property("opened").toBool();
           }) != nullptr;
}

// Waits until nothing on the window moves, so clicks land where the agent sees things; false
// when it still moves after `timeoutMs`.
inline bool waitForRest(QQuickWindow *window, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return !windowMoves(window); }, timeoutMs);
}

// Every Qt Quick window of the application at rest, and what a finished transition let go deleted.
inline bool waitForRest(int timeoutMs = 5000)
{
    const bool rest = QTest::qWaitFor(
        [] {
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && windowMoves(quick))
                    return false;
            return true;
        },
        timeoutMs);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rest;
}

// With NORVI_SHOT_DIR set, saves the window as drawn now, for a person to look at.
inline void saveShot(QQuickWindow *window, const char *name)
{
    const QString dir = qEnvironmentVariable("NORVI_SHOT_DIR");
    if (dir.isEmpty()) return;
    // The page at rest: no page transition half-way, dialogs opened.
    QVERIFY(waitForRest(window));
    window->grabWindow().save(dir + u'/' + QString::fromLatin1(name) + ".png");
}
