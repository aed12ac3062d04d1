/*
 * Installs a process-wide message handler that keeps the warnings and critical messages coming
 * from QML and hands each message on to the handler installed before it.
 */
#include "qml_warnings.h"

#include <QtGlobal>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromQml = message.contains(QStringLiteral("qrc:/")) ||
                         message.contains(QStringLiteral(".qml")) ||
                         QByteArray(context.category ? context.category : "").startsWith("qt.qml");
    if ((type == QtWarningMsg || type == QtCriticalMsg) && fromQml) g_warnings.append(message);
    if (g_previous) g_previous(type, context, message);
}
} // namespace

QmlWarnings::QmlWarnings()
{
    g_previous = qInstallMessageHandler(collect);
}
QmlWarnings::~QmlWarnings()
{
    qInstallMessageHandler(g_previous);
}

QStringList QmlWarnings::take()
{
    QStringList all;
    // Swapping empties the shared list, so the next call returns only newer warnings.
    all.swap(g_warnings);
    return all;
}
