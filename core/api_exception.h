// Failures of backend operations.
#pragma once

#include <QString>
#include <stdexcept>

// The backend refused or answered something unreadable; the message is shown to the agent as it is.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The network failed or a time-out passed; shown after the screen's own prefix.
class NetworkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit NetworkError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The server's certificate is not trusted by the system, nor is it the one trusted by hand for its
// host:port; `changed` when another certificate is trusted there.
class UntrustedCertificate : public NetworkError
{
public:
    UntrustedCertificate(QString hostPort, QString fingerprint, bool changed);
    const QString &hostPort() const { return m_hostPort; }
    // SHA-256, upper-case hex pairs separated by ":"; empty when the server sent none.
    const QString &fingerprint() const { return m_fingerprint; }
    bool changed() const { return m_changed; }

private:
    QString m_hostPort;
    QString m_fingerprint;
    bool m_changed;
};

// The text a screen shows for a failure: an ApiException's message alone, anything else after `prefix`.
QString failureText(const std::exception &error, const QString &prefix);
// `prefix` followed by the failure's text whatever failed (an ApiException's text is its message).
QString prefixedFailure(const std::exception &error, const QString &prefix);
