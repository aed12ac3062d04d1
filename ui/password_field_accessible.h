// Password fields named for screen readers. Qt Quick drops the accessible name of any item it
// marks as a password edit, so a reader announced "Senha" and "Chave de API" as unnamed fields.
// A field that declares `accessibleCaption` is described by this interface instead: its
// caption as the name, the password state kept, and never the typed text.
#pragma once

#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>

class PasswordFieldAccessible : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit PasswordFieldAccessible(QQuickItem *item);

    // Installs the factory that describes such fields.
    static void install();
    // Qt Quick asks for a field's interface while it is being made, before its caption is bound,
    // and keeps the answer: once the caption is known, that answer is dropped so the next
    // question comes to this interface.
    static void adopt(QQuickItem *field);

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow *window() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }
};
