/*
 * Reads and presses other programs' accessible objects through blocking D-Bus calls. The
 * constructor asks the session bus for the accessibility bus's address and connects there, leaving
 * the reason in m_error when that fails. A search starts at the registry's root object and goes
 * down depth first, comparing names and, where wanted, roles. A call that fails or times out reads
 * as an empty name, role or child list, so the search carries on past a program that does not
 * answer.
 */
#include "atspi_tree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString kConnectionName = QStringLiteral("norvi-test-atspi");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// Bounds the recursion, so a tree that loops back on itself cannot recurse without end: an object
// at depth 24 is still compared, but its children are not asked for.
constexpr int kMaxDepth = 24;
constexpr int kCallMs = 3000;

} // namespace

AtspiTree::AtspiTree()
{
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, kCallMs);
    if (!address.isValid()) {
        m_error = QStringLiteral("no accessibility bus: ") + address.error().message();
        return;
    }
    m_bus = QDBusConnection::connectToBus(address.value(), kConnectionName);
    if (!m_bus->isConnected())
        m_error = QStringLiteral("accessibility bus unreachable: ") + m_bus->lastError().message();
}

AtspiTree::~AtspiTree()
{
    if (m_bus) {
        // Dropped first because a QDBusConnection object keeps the named connection alive:
        // disconnectFromBus alone would not close it while m_bus still refers to it.
        m_bus.reset();
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
}

// Needs m_bus set, which find() checks before it searches. Each child comes as a pair of bus name
// and object path, because a child may belong to another program than its parent, as under the
// registry's root.
QList<AtspiTree::Node> AtspiTree::children(const Node &node) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetChildren"));
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, kCallMs);
    QList<Node> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return found;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

QString AtspiTree::name(const Node &node) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kAccessible << QStringLiteral("Name");
    const QDBusReply<QDBusVariant> reply = m_bus->call(call, QDBus::Block, kCallMs);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

QString AtspiTree::role(const Node &node) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetRoleName"));
    const QDBusReply<QString> reply = m_bus->call(call, QDBus::Block, kCallMs);
    return reply.isValid() ? reply.value() : QString();
}

std::optional<AtspiTree::Node> AtspiTree::findUnder(const Node &node, const QString &wanted,
                                                    const QString &wantedRole, int depth) const
{
    // The role costs a second blocking call, so it is asked for only once the name matches.
    if (name(node) == wanted && (wantedRole.isEmpty() || role(node) == wantedRole)) return node;
    if (depth >= kMaxDepth) return std::nullopt;
    for (const Node &child : children(node))
        if (auto found = findUnder(child, wanted, wantedRole, depth + 1)) return found;
    return std::nullopt;
}

std::optional<AtspiTree::Node> AtspiTree::find(const QString &wanted, const QString &wantedRole) const
{
    if (!isConnected()) return std::nullopt;
    const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
    return findUnder(desktop, wanted, wantedRole, 0);
}

bool AtspiTree::press(const Node &node) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
    // Sent as a D-Bus int32, the type DoAction takes for its index.
    call << 0;
    const QDBusReply<bool> reply = m_bus->call(call, QDBus::Block, kCallMs);
    return reply.isValid() && reply.value();
}
