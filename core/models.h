// Records decoded from backend JSON that many screens share. Immutable once decoded.
#pragma once

#include "json_text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A JSON value of the wrong type where a record cannot be lenient.
class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct AuthResult
{
    QString username;
    std::optional<QString> description;
    std::optional<QString> ramal;
    QStringList groups;
    std::optional<QString> agentNumber;
    bool agentExists = false;
    bool agentActive = false;
    std::optional<QString> agentName;
    std::optional<QString> reason;

    static AuthResult fromJson(const Json &object); // throws DecodeError on a bad "groups"
    Json toJson() const;
    bool operator==(const AuthResult &) const = default;
};

struct CurrentCall
{
    bool hasCall = false;
    std::optional<qint64> callId;
    std::optional<qint64> campaignId;
    QList<qint64> formIds;
    std::optional<QString> callerId;
    std::optional<QString> phone;
    std::optional<QString> contactName;
    std::optional<QString> campaign;
    bool whatsappEnabled = true;
    bool crmEnabled = true;
    Json fields = Json::object(); // the customer's data, in the backend's order
    std::optional<QString> callType;

    static CurrentCall fromJson(const Json &object);
    bool isIncoming() const { return callType.value_or(QString()).toLower() == QStringLiteral("incoming"); }
};

struct IdName
{
    qint64 id = 0;
    QString name;

    static IdName fromJson(const Json &object);
    Json toJson() const;
    bool operator==(const IdName &) const = default;
};
