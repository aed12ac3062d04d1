// Method + path pattern -> handler, for the REST API and the control endpoint alike.
// Patterns are paths whose "{}" segments capture one percent-decoded segment each.
#pragma once

#include "json_text.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

class SimRecording;

struct RestRequest
{
    QString method;
    QString path;     // after the area's prefix, still percent-encoded
    QStringList args; // the captured segments, decoded
    QMap<QString, QString> query;
    QByteArray body;
    QString host; // the Host header: how the client reached the simulator

    QString arg(int i) const { return args.value(i); }
    // The body as a JSON object; throws SimError(400) when it is not one.
    Json jsonBody() const;
};

struct RestAnswer
{
    int status = 200;
    Json body = Json::object();
    int delayMs = 0; // waited on the HTTP thread before answering (a slow backend)
    // When set, the answer is this audio file instead of the JSON body (byte ranges honoured).
    std::shared_ptr<const SimRecording> recording;
    // When set, the answer is this HTML page instead of the JSON body.
    QByteArray html;

    static RestAnswer data(Json data)
    {
        RestAnswer answer;
        answer.body = {{"ok", true}, {"data", std::move(data)}};
        return answer;
    }
    static RestAnswer error(int status, const QString &message)
    {
        RestAnswer answer;
        answer.status = status;
        answer.body = {{"ok", false}, {"error", message.toStdString()}};
        return answer;
    }
};

class RestRouter
{
public:
    using Handler = std::function<RestAnswer(const RestRequest &)>;

    void add(const QString &method, const QString &pattern, Handler handler);
    // Runs the matching handler; a SimError becomes its answer, an unknown route a 404.
    RestAnswer dispatch(RestRequest request) const;

private:
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
    };
    QList<Route> m_routes;
};
