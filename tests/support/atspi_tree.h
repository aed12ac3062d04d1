// What a screen reader reads of the programs on the session's desktop: the accessibility tree
// over AT-SPI (the accessibility bus that the session bus hands out). For checking what a
// program that runs beside the test shows, when the test cannot look into it.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

class AtspiTree
{
public:
    struct Node
    {
        QString service;
        QString path;
    };

    AtspiTree();
    ~AtspiTree();

    // Whether the session has an accessibility bus and this reached it.
    bool isConnected() const { return m_bus.has_value() && m_bus->isConnected(); }
    QString error() const { return m_error; }

    // The first object in any program whose accessible name is `name`, and, when `role` is
    // given, whose role is `role` ("push button", "label", ...).
    std::optional<Node> find(const QString &name, const QString &role = {}) const;
    // Runs the object's first action (a button's press); whether it was run.
    bool press(const Node &node) const;

private:
    QList<Node> children(const Node &node) const;
    QString name(const Node &node) const;
    QString role(const Node &node) const;
    std::optional<Node> findUnder(const Node &node, const QString &name, const QString &role,
                                  int depth) const;

    std::optional<QDBusConnection> m_bus;
    QString m_error;
};
