// Finding and driving items of a real page in page tests.
#pragma once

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
