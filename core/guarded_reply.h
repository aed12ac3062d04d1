// One exchange through the console's guarded path, whatever it reads: a REST answer, an update, a
// recording. It holds the reply with every guard on it: the time-outs, the certificate rules, the
// origin the API key may travel to, and the most the answer may hold. Every reader of the network
// goes through this, so no byte arrives around it.
#pragma once

#include "certificate_trust.h"
#include "http_answer.h"

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

struct ReplyLimits
{
    // The whole exchange, from the request to the last byte.
    std::optional<std::chrono::milliseconds> overall;
    // Between two pieces of the answer (counted from the request until the first one).
    std::optional<std::chrono::milliseconds> idle;
    // The most the body may hold; a longer one is cut off and fails. -1: no limit of ours.
    qint64 maxBytes = -1;
};

class GuardedReply
{
public:
    // Sends `request` (with `payload` when given) through `http`. With `carriesKey`, a redirect is
    // followed only within the request's own origin (scheme, host and port); Qt would otherwise
    // copy the key's header to wherever the server points.
    GuardedReply(QNetworkAccessManager &http, QNetworkRequest request, const QByteArray &method,
                 const std::optional<QByteArray> &payload, const TrustedCertificates &trusted,
                 ReplyLimits limits, bool carriesKey);
    ~GuardedReply();
    GuardedReply(const GuardedReply &) = delete;
    GuardedReply &operator=(const GuardedReply &) = delete;

    QNetworkReply *reply() const { return m_reply.data(); }

    // Up to `max` bytes of the body that have arrived (all of them when -1), counted against the
    // size limit; past it the reply is aborted and nothing more is handed on.
    QByteArray read(qint64 max = -1);
    qint64 received() const { return m_received; }

    // Whether a guard of ours ended the exchange (time-out, size, redirect, certificate).
    bool stoppedByGuard() const;
    // Throws what ended the exchange when it did not end with an HTTP answer: a guard's failure or
    // the transport's. Call once the reply has finished.
    void throwIfFailed() const;
    // The status and content type with `body`; throws as throwIfFailed does, and when the server
    // closed before the length it announced.
    HttpAnswer answer(QByteArray body) const;

    // The text of an answer larger than `maxBytes`.
    static QString tooLargeText(qint64 maxBytes);

private:
    void onRedirect(const QUrl &target);
    void checkAnnouncedLength();
    void stop();

    QByteArray m_method;
    QUrl m_origin;
    ReplyLimits m_limits;
    QPointer<QNetworkReply> m_reply; // gone early only with the client that made it
    std::unique_ptr<TlsGuard> m_tls;
    QTimer m_overall;
    QTimer m_idle;
    bool m_overallExpired = false;
    bool m_idleExpired = false;
    bool m_tooLarge = false;
    std::optional<QUrl> m_refusedRedirect;
    qint64 m_received = 0;
    QList<QMetaObject::Connection> m_connections;
};

// Whether two addresses share scheme, host and port (the scheme's own port when none is written).
bool sameOrigin(const QUrl &a, const QUrl &b);
