// What the simulator is started with. Every secret here is a demo value for test equipment.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct SimOptions
{
    QString host = QStringLiteral("127.0.0.1");
    int httpPort = 8088; // 0 = any free port
    QString apiKey = QStringLiteral("norvi-demo-key");
    QString user = QStringLiteral("agente.demo");
    QString password = QStringLiteral("demo1234");
    QString eccpUser = QStringLiteral("norvi-console");
    QString eccpPassword = QStringLiteral("eccp-demo");
    double callIntervalSeconds = 25;
    bool generator = true;
    int pinWaitMs = 3000;
    double callSecondsMin = 30; // calls of the generator end by themselves within this range
    double callSecondsMax = 90;
    quint32 seed = 7;
};

// Parses the command line; the error text when it is unusable.
struct SimOptionsResult
{
    SimOptions options;
    std::optional<QString> error;
};
SimOptionsResult parseSimOptions(const QStringList &arguments);

// Only loopback addresses: the control endpoint must never be reachable from the network.
bool isLoopbackHost(const QString &host);
