/*
 * Describes a password field to assistive technology through Qt's accessibility interfaces.
 * install() registers a factory that takes only items with a non-empty accessibleCaption, and
 * adopt() drops an interface made before the caption was known, so that the next query reaches the
 * factory. The object keeps no copy of the field's state: name, value, state and position are read
 * from the item at each call.
 */
#include "password_field_accessible.h"

#include <QQuickWindow>

namespace {

QAccessibleInterface *passwordFieldFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Returning null leaves the object to the other factories, so ordinary items keep their usual
    // interface.
    if (!item || item->property("accessibleCaption").toString().isEmpty()) return nullptr;
    return new PasswordFieldAccessible(item);
}

} // namespace

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem *item) : QAccessibleObject(item) {}

void PasswordFieldAccessible::install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(passwordFieldFactory);
}

void PasswordFieldAccessible::adopt(QQuickItem *field)
{
    if (!field || field->property("accessibleCaption").toString().isEmpty()) return;
    // The factory must be in place before the old interface is dropped, or the next query would
    // build the same generic one again.
    install();
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(field);
    // An interface that is already ours is kept, so adopting a field twice does no harm.
    if (current && !dynamic_cast<PasswordFieldAccessible *>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

QAccessibleInterface *PasswordFieldAccessible::parent() const
{
    // The nearest ancestor that lists this field among its accessible children.
    for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
        QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(up);
        if (candidate && candidate->indexOfChild(this) >= 0) return candidate;
    }
    // When no ancestor item lists the field, the window stands in as parent; an item outside any
    // window has none.
    return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
}

QString PasswordFieldAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return item()->property("accessibleCaption").toString();
    case QAccessible::Description:
        return item()->property("accessibleHelp").toString();
    case QAccessible::Value:
        // As many bullets as characters, as the field shows: the password itself never leaves.
        return QString(item()->property("text").toString().size(), QChar(0x2022));
    default:
        return {};
    }
}

QAccessible::State PasswordFieldAccessible::state() const
{
    QAccessible::State s;
    s.passwordEdit = true;
    s.editable = true;
    s.focusable = true;
    s.focused = item()->hasActiveFocus();
    s.disabled = !item()->isEnabled();
    s.invisible = !item()->isVisible();
    s.readOnly = item()->property("readOnly").toBool();
    return s;
}

QRect PasswordFieldAccessible::rect() const
{
    QQuickWindow *w = item()->window();
    if (!w) return {};
    // The size is taken after mapping to the scene, so scaling of the item or its ancestors
    // counts. Screen coordinates need the window, hence the empty rectangle without one.
    const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
    return QRect(w->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QWindow *PasswordFieldAccessible::window() const
{
    return item()->window();
}

void *PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed because the caller gets a bare void pointer: with two base classes, the
    // action part lies at a different address than the object's start.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList PasswordFieldAccessible::actionNames() const
{
    return {setFocusAction()};
}

void PasswordFieldAccessible::doAction(const QString &name)
{
    // Handles the one action that actionNames() offers and ignores other names. Forcing the focus
    // also activates the enclosing focus scopes, which plain focus would not.
    if (name == setFocusAction()) item()->forceActiveFocus(Qt::OtherFocusReason);
}
