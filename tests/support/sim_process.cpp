/*
 * Starts the sim as a child process, learns its address from what it prints, and turns requests to
 * it into blocking HTTP calls. The base URL is known only after start() has seen the READY line,
 * so requests depend on a successful start. The API and control calls differ in path prefix and
 * key and meet in one send function.
 */
#include "sim_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QUrl>
#include <httplib.h>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::binary()
{
    const QString named = qEnvironmentVariable("NORVI_SIM_BIN");
    // A path named in the environment is returned without checking that it exists, and so is the
    // last fallback below; callers test for the file themselves.
    if (!named.isEmpty()) return named;
    // Tests sit beside the sim in the build root; benchmarks one folder below it.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/norvi-sim");
    return QFileInfo::exists(beside) ? beside : dir + QStringLiteral("/../norvi-sim");
}

bool SimProcess::start(int hostIndex, const QStringList &extraArgs)
{
    m_host = QStringLiteral("127.0.0.%1").arg(hostIndex);
    // Port 0 lets the system pick a free port, which is why the real one has to be read back from
    // the output.
    QStringList args = {QStringLiteral("--host"),          m_host,
                        QStringLiteral("--http-port"),     QStringLiteral("0"),
                        QStringLiteral("--api-key"),       QString::fromLatin1(apiKey),
                        QStringLiteral("--user"),          QString::fromLatin1(user),
                        QStringLiteral("--password"),      QString::fromLatin1(password),
                        QStringLiteral("--eccp-user"),     QString::fromLatin1(eccpUser),
                        QStringLiteral("--eccp-password"), QString::fromLatin1(eccpPassword)};
    if (!extraArgs.contains(QStringLiteral("--call-interval"))) args << QStringLiteral("--no-generator");
    args << extraArgs;
    m_output.clear();
    m_baseUrl.clear();
    // Merging stderr into stdout puts error messages into m_output as well, where a failed start
    // can be explained.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // A test that crashes must not leave the sim holding its ECCP port.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    m_process.start(binary(), args);
    if (!m_process.waitForStarted(5000)) return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // The wait ends early when output arrives. Reading comes before the state check at the end
        // of the loop, so the last words of a sim that exits at once are still kept.
        m_process.waitForReadyRead(100);
        m_output += QString::fromLocal8Bit(m_process.readAll());
        const qsizetype ready = m_output.indexOf(QStringLiteral("READY "));
        if (ready >= 0 && m_output.indexOf(u'\n', ready) > 0) {
            m_baseUrl = m_output.mid(ready + 6, m_output.indexOf(u'\n', ready) - ready - 6).trimmed();
            return true;
        }
        if (m_process.state() == QProcess::NotRunning) return false;
    }
    // On this timeout the process is still running; stop() or the destructor ends it.
    return false;
}

void SimProcess::stop()
{
    // Returning early makes a second call harmless, as when a test stops the sim and the
    // destructor follows.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

SimAnswer SimProcess::send(const QByteArray &method, const QString &path, const std::string &text,
                           const QByteArray &key) const
{
    const QUrl url(m_baseUrl);
    httplib::Client client(url.host().toStdString(), url.port());
    client.set_read_timeout(20, 0);
    httplib::Headers headers;
    // A null key leaves the header out, while an empty but non-null one sends it with an empty
    // value.
    if (!key.isNull()) headers.emplace("X-API-Key", key.toStdString());
    const std::string target = path.toStdString();
    // Any method other than GET, POST or PUT is sent as DELETE, and only POST and PUT carry the
    // text.
    httplib::Result result = method == "GET"    ? client.Get(target, headers)
                             : method == "POST" ? client.Post(target, headers, text, "application/json")
                             : method == "PUT"  ? client.Put(target, headers, text, "application/json")
                                                : client.Delete(target, headers);
    SimAnswer answer;
    if (!result) return answer;
    answer.status = result->status;
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing, and the status stays readable.
    answer.body = nlohmann::ordered_json::parse(result->body, nullptr, false);
    return answer;
}

SimAnswer SimProcess::api(const QByteArray &method, const QString &path, const nlohmann::ordered_json &body,
                          const QByteArray &key) const
{
    // A null body becomes empty text; dump() would have sent the word "null".
    return send(method, QStringLiteral("/norvi-api") + path, body.is_null() ? std::string() : body.dump(),
                key);
}

SimAnswer SimProcess::apiRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                             const QByteArray &key) const
{
    return send(method, QStringLiteral("/norvi-api") + path, body.toStdString(), key);
}

SimAnswer SimProcess::control(const QByteArray &method, const QString &path,
                              const nlohmann::ordered_json &body) const
{
    return send(method, QStringLiteral("/control") + path, body.is_null() ? std::string() : body.dump(),
                QByteArray());
}

nlohmann::ordered_json SimProcess::requests(qint64 since) const
{
    // data() refers into a temporary answer that dies with this statement, so the result is
    // returned as a copy.
    return control("GET", QStringLiteral("/requests?since=%1").arg(since)).data();
}
