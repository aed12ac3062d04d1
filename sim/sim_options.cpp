/*
 * Turns the command line into a checked SimOptions. The options are declared first, mostly with
 * defaults taken from a fresh SimOptions, then parsed, then read back and tested one by one, so
 * defaults pass through the same tests as typed values. The first value that fails sets
 * result.error and ends the work. The host test comes first and limits the simulator to loopback
 * addresses.
 */
#include "sim_options.h"

#include <QCommandLineParser>
#include <QHostAddress>

// QHostAddress reads literal addresses and looks up no names, so "localhost" gives a null address
// and is refused. Anything in 127.x.x.x passes, and so does the IPv6 loopback address.
bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

SimOptionsResult parseSimOptions(const QStringList &arguments)
{
    SimOptionsResult result;
    // A reference into result, so each assignment below lands in what is returned. After a failure
    // the options hold the values read so far, including the refused one, so result.error has to
    // be looked at first.
    SimOptions &o = result.options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated call center: backend REST API under /norvi-api and an ECCP engine on port "
                       "20005, with a control endpoint under /control for tests and demos."));
    parser.addHelpOption();
    // The current value of o serves as the default, here and for most options below, so these
    // declarations must come before anything is assigned to o.
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Loopback address to serve on."),
                                  QStringLiteral("address"), o.host);
    const QCommandLineOption httpPort(QStringLiteral("http-port"),
                                      QStringLiteral("HTTP port of the REST API (0 = any free port)."),
                                      QStringLiteral("port"), QString::number(o.httpPort));
    const QCommandLineOption apiKey(QStringLiteral("api-key"), QStringLiteral("Demo API key."),
                                    QStringLiteral("key"), o.apiKey);
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Demo agent's user name."),
                                  QStringLiteral("name"), o.user);
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password of every demo user."), QStringLiteral("text"),
                                      o.password);
    const QCommandLineOption eccpUser(QStringLiteral("eccp-user"), QStringLiteral("ECCP client account."),
                                      QStringLiteral("name"), o.eccpUser);
    const QCommandLineOption eccpPassword(QStringLiteral("eccp-password"),
                                          QStringLiteral("ECCP client account's password."),
                                          QStringLiteral("text"), o.eccpPassword);
    const QCommandLineOption interval(QStringLiteral("call-interval"),
                                      QStringLiteral("Seconds between generated calls."),
                                      QStringLiteral("seconds"), QString::number(o.callIntervalSeconds));
    const QCommandLineOption noGenerator(QStringLiteral("no-generator"),
                                         QStringLiteral("Ring calls only through /control/ring."));
    const QCommandLineOption pinWait(QStringLiteral("pin-wait-ms"),
                                     QStringLiteral("Simulated time the agent takes to type the PIN."),
                                     QStringLiteral("ms"), QString::number(o.pinWaitMs));
    // The default range is written here as text, so parsing replaces whatever callSecondsMin and
    // callSecondsMax held in SimOptions, even when the option is not given.
    const QCommandLineOption callSeconds(
        QStringLiteral("call-seconds"),
        QStringLiteral("Duration range of generated calls, MIN-MAX seconds (0 = until hung up)."),
        QStringLiteral("range"), QStringLiteral("30-90"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated data."),
                                  QStringLiteral("number"), QString::number(o.seed));
    parser.addOptions({host, httpPort, apiKey, user, password, eccpUser, eccpPassword, interval, noGenerator,
                       pinWait, callSeconds, seed});
    // Expects the program name as the first argument and skips it. For --help or an unknown option
    // it ends the program itself, so those cases do not come back through result.error.
    parser.process(arguments);

    bool ok = true;
    auto fail = [&](const QString &text) {
        result.error = text;
        return result;
    };
    o.host = parser.value(host);
    if (!isLoopbackHost(o.host)) return fail(QStringLiteral("--host must be a loopback address (127.x.x.x)"));
    o.httpPort = parser.value(httpPort).toInt(&ok);
    // ok has to be tested as well as the range: toInt gives 0 for text such as "80a", and 0 is a
    // valid choice here, meaning any free port.
    if (!ok || o.httpPort < 0 || o.httpPort > 65535) return fail(QStringLiteral("--http-port: not a port"));
    o.apiKey = parser.value(apiKey);
    // Only the user name is trimmed, so a name of spaces alone fails the test for empty values
    // below; keys and passwords keep their spaces.
    o.user = parser.value(user).trimmed();
    o.password = parser.value(password);
    o.eccpUser = parser.value(eccpUser);
    o.eccpPassword = parser.value(eccpPassword);
    if (o.apiKey.isEmpty() || o.user.isEmpty() || o.password.isEmpty() || o.eccpUser.isEmpty() ||
        o.eccpPassword.isEmpty())
        return fail(QStringLiteral("keys, users and passwords must not be empty"));
    o.callIntervalSeconds = parser.value(interval).toDouble(&ok);
    // Fractions such as 0.5 are accepted, but zero is not: switching generated calls off is the
    // job of --no-generator.
    if (!ok || o.callIntervalSeconds <= 0) return fail(QStringLiteral("--call-interval: a positive number"));
    o.generator = !parser.isSet(noGenerator);
    o.pinWaitMs = parser.value(pinWait).toInt(&ok);
    if (!ok || o.pinWaitMs < 0) return fail(QStringLiteral("--pin-wait-ms: a number of milliseconds"));
    // "30-90" gives 30 and 90, and a single "45" gives 45 for both ends. "90-30" is refused
    // because the maximum is below the minimum, and "-5" because the part before the dash is empty
    // and is no number.
    const QStringList range = parser.value(callSeconds).split(u'-');
    // Starts as true because the single-value form does not parse a second part and must still
    // pass the test below.
    bool okMax = true;
    o.callSecondsMin = range.value(0).toDouble(&ok);
    o.callSecondsMax = range.size() > 1 ? range.value(1).toDouble(&okMax) : o.callSecondsMin;
    if (!ok || !okMax || o.callSecondsMin < 0 || o.callSecondsMax < o.callSecondsMin)
        return fail(QStringLiteral("--call-seconds: MIN-MAX"));
    o.seed = parser.value(seed).toUInt(&ok);
    // Without this test, text that is no number would silently become seed 0.
    if (!ok) return fail(QStringLiteral("--seed: a number"));
    return result;
}
