// The records of the simulated call center: who may sign in, what the campaigns hold, and what
// happened during the run. Plain values; CallCenter owns them all.
#pragma once

#include "json_text.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SimUser
{
    QString username;
    QString password;
    QString description;
    std::optional<QString> ramal;
    QStringList groups;
    std::optional<QString> agentNumber;
    bool agentExists = false;
    bool agentActive = false;
    std::optional<QString> agentName;
    std::optional<QString> reason;
};

struct SimCampaign
{
    qint64 id = 0;
    QString name;
    bool inbound = false;
    QList<qint64> formIds;
    QString script;
    bool waEnabled = true;
    bool crmEnabled = true;
    QStringList agents; // agent numbers
    // Dialer settings, kept as the texts the backend stores; a PUT changes only what it names.
    QString estatus = QStringLiteral("A");
    std::optional<QString> retries = std::nullopt;
    std::optional<QString> daytimeInit = std::nullopt;
    std::optional<QString> daytimeEnd = std::nullopt;
    std::optional<QString> datetimeInit = std::nullopt;
    std::optional<QString> datetimeEnd = std::nullopt;
};

// What an extension's DID setting holds, and how the last change was asked to be applied.
struct SimExtensionDid
{
    QString outboundCid;
    QString did;
    Json inbound = nullptr; // null: no inbound route
    Json lastApply = nullptr;
};

// One form: its fields as the backend sends them (already JSON).
struct SimForm
{
    qint64 id = 0;
    QString name;
    Json fields = Json::array();
};

struct SimBreak
{
    qint64 id = 0;
    QString name;
    QString description;
};

// A company of the registry the backend looks CNPJs up in; made up, with right check digits.
struct SimCompany
{
    QString cnpj; // 14 digits
    QString razaoSocial;
    QString nomeFantasia;
    QString situacao;
    QString email;
    QString telefone;
    QString cidade;
    QString uf;
    QString logradouro;
    QString numero;
    QString bairro;
    QString cep;
};

struct SimCustomer
{
    QString name;
    QString phone;
    Json fields = Json::object(); // in the order the console shows them
};

struct SimTimeSpan
{
    QDateTime start;
    QDateTime end; // invalid while open
};

struct SimBreakSpan
{
    qint64 breakId = 0;
    SimTimeSpan span;
};

struct SimCall
{
    qint64 id = 0;
    QString agent;
    std::optional<qint64> campaignId;
    QString callType; // "incoming" or "outgoing"
    SimCustomer customer;
    QString channel;  // the agent's leg, as listed by /channels
    QString uniqueId; // of that leg
    SimTimeSpan span;
    QString endReason; // empty while up
    bool dispositionSaved = false;
    bool endCallRequested = false;
    QString
        outcome; // the dialer's word for a call that never connected ("NOANSWER", "BUSY"); empty = connected
    QString recording;   // empty = recorded when connected; "none", "missing" (file lost), "slow", "long"
    bool seeded = false; // made up at start for the days before the run

    bool up() const { return !span.end.isValid(); }
};

struct SimDisposition
{
    qint64 callId = 0;
    qint64 campaignId = 0;
    QString agent;
    Json form = Json::object();
    bool endCall = false;
    QString callType;
    QDateTime at;
    bool seeded = false;
};

// How an agent is (being) logged into the queue.
struct SimAgent
{
    QString number;
    QString ramal;
    QString name;
    bool loggedIn = false;
    bool loggingIn = false; // the phone rings, the PIN is awaited
    bool external = false;
    QString loginTarget;      // the extension or the external number
    QString loginChannel;     // the ringing leg while logging in
    QString loginUniqueId;    // of that leg
    quint64 loginAttempt = 0; // tells a finished PIN wait from a cancelled one
    std::optional<qint64> pauseBreak;
    std::optional<qint64> callId;
    QList<SimTimeSpan> sessions;
    QList<SimBreakSpan> breaks;
};
