// Runs the real norvi-sim program beside a test, on its own loopback address, and talks to it
// over plain HTTP: the backend API, and the control endpoint that rings calls and reports
// what the sim received.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

struct SimAnswer
{
    int status = 0; // 0 when the sim could not be reached
    nlohmann::ordered_json body;
    const nlohmann::ordered_json &data() const { return body["data"]; }
};

class SimProcess
{
public:
    static constexpr const char *apiKey = "sim-test-key";
    static constexpr const char *user = "agente.teste";
    static constexpr const char *password = "senha-teste";
    static constexpr const char *eccpUser = "console-teste";
    static constexpr const char *eccpPassword = "eccp-teste";

    SimProcess() = default;
    ~SimProcess();

    // Starts the sim on 127.0.0.<hostIndex> with the test accounts and no call generator unless
    // `extraArgs` says otherwise; false (with the sim's output in `output()`) when it did not come up.
    bool start(int hostIndex, const QStringList &extraArgs = {});
    void stop();

    QString host() const { return m_host; }
    QString baseUrl() const { return m_baseUrl; } // "http://127.0.0.N:PORT"
    QString output() const { return m_output; }

    SimAnswer api(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body = nullptr,
                  const QByteArray &key = apiKey) const;
    // The API with a body sent exactly as given.
    SimAnswer apiRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                     const QByteArray &key = apiKey) const;
    SimAnswer control(const QByteArray &method, const QString &path,
                      const nlohmann::ordered_json &body = nullptr) const;
    // Every request the sim received after `since` (its "seq"), REST and ECCP.
    nlohmann::ordered_json requests(qint64 since = 0) const;

    static QString binary();

private:
    SimAnswer send(const QByteArray &method, const QString &path, const std::string &body,
                   const QByteArray &key) const;

    QProcess m_process;
    QString m_host;
    QString m_baseUrl;
    QString m_output;
};
