// How a screen asks the agent something and waits for the answer. QML renders the open
// requests (top one last) and resolves them; tests answer them from a script.
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Dialogs")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QVariantMap params READ params CONSTANT)
    Q_PROPERTY(bool dismissable READ isDismissable CONSTANT)

public:
    DialogRequest(QString kind, QVariantMap params, QObject *owner, QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    QVariantMap params() const { return m_params; }
    bool isSettled() const { return m_settled; }
    // The screen that asked; the request is dismissed when it leaves. None for app-wide requests.
    QObject *owner() const { return m_owner; }
    // False when the params say "dismissable": false, for a dialog that only its own flow closes:
    // Escape and a click outside then leave it open.
    bool isDismissable() const { return m_dismissable; }

    // The agent's answer; an invalid QVariant means dismissed.
    Q_INVOKABLE void resolve(const QVariant &answer);
    Q_INVOKABLE void dismiss() { resolve(QVariant()); }

signals:
    void settled(const QVariant &answer);

private:
    QString m_kind;
    QVariantMap m_params;
    QPointer<QObject> m_owner;
    bool m_settled = false;
    bool m_dismissable = true;
};

class Dialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application")
    Q_PROPERTY(QQmlListProperty<DialogRequest> open READ openList NOTIFY openChanged)
    Q_PROPERTY(int count READ count NOTIFY openChanged)

public:
    using Script = std::function<void(DialogRequest *)>;

    explicit Dialogs(QObject *parent = nullptr);

    // The generic request every kind goes through; resumes with the answer (invalid when dismissed).
    // A request with an owner is dismissed when that owner leaves (see dismissOwnedBy).
    QCoro::Task<QVariant> ask(QString kind, QVariantMap params, QObject *owner = nullptr);

    // Ready-made kinds.
    QCoro::Task<bool> confirm(QString title, QString text, QString okLabel = QStringLiteral("OK"),
                              QString cancelLabel = QStringLiteral("Cancelar"), QObject *owner = nullptr);
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options, QObject *owner = nullptr);
    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last,
                                               QObject *owner = nullptr);
    QCoro::Task<std::optional<QTime>> pickTime(QTime initial, QObject *owner = nullptr);
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickDateRange(QDate from, QDate to, QDate first,
                                                                      QDate last, QObject *owner = nullptr);

    // Closes, as dismissed, every open request that `owner` made.
    void dismissOwnedBy(const QObject *owner);

    // The open requests, oldest first, for the window to draw.
    QQmlListProperty<DialogRequest> openList() { return {this, &m_open}; }
    int count() const { return int(m_open.size()); }
    DialogRequest *top() const { return m_open.isEmpty() ? nullptr : m_open.back(); }
    // Escape: dismisses the top request unless it is not dismissable; false when none is open.
    Q_INVOKABLE bool dismissTop();

    // Tests answer requests here, synchronously or later.
    void setScript(Script script) { m_script = std::move(script); }

signals:
    void openChanged();
    void requested(DialogRequest *request);

private:
    QList<DialogRequest *> m_open;
    Script m_script;
};
