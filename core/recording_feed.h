// The bytes of a recording for the media library. The library reads on a thread of its own and
// blocks until bytes come; they are fetched here, on the console's thread, through the guarded
// client: the system's trust or the pinned certificate, the key in a header, redirects kept to the
// backend's origin. The library only ever sees "norvi-recording://<n>", never an address or key.
// A seek starts a ranged request from the new position; at most kBufferBytes wait between the two
// threads, the rest stays with the network.
#pragma once

#include "guarded_reply.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct MpvLibrary;
struct mpv_handle;
struct mpv_stream_cb_info;

// Opens the recording from byte `from` on; null when the client that would is gone.
using RecordingSource = std::function<std::unique_ptr<GuardedReply>(qint64 from)>;

class RecordingFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kProtocol = "norvi-recording";
    static constexpr qint64 kBufferBytes = 512 * 1024;

    explicit RecordingFeed(QObject *parent = nullptr);
    ~RecordingFeed() override;

    // Serves kProtocol addresses on `mpv`; false when the library refuses.
    bool attach(const MpvLibrary &lib, mpv_handle *mpv);
    // The address the library opens for `source`; what it reads comes from there.
    QByteArray use(RecordingSource source);
    // Ends every read and opening in progress or to come, so that the library's threads can stop.
    void cancelAll();
    // What failed the last opening or reading, as the agent reads it.
    std::optional<QString> failure() const;

    // Seam: how long a read may wait for the next bytes (the client's default time-out).
    static std::chrono::milliseconds &dataTimeout();

    class Stream;

private:
    static int openStream(void *feed, char *uri, mpv_stream_cb_info *info);
    void begin(std::shared_ptr<Stream> stream);
    void fetch(std::shared_ptr<Stream> stream, qint64 from, quint64 generation);
    void pump(std::shared_ptr<Stream> stream, quint64 generation);
    void onHead(const std::shared_ptr<Stream> &stream, quint64 generation);
    void onFinished(const std::shared_ptr<Stream> &stream, quint64 generation);
    void setFailure(const QString &text);

    // On the console's thread only.
    RecordingSource m_source;
    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<GuardedReply> m_reply;
    quint64 m_replyGeneration = 0;
    qint64 m_skip = 0;
    bool m_replyFinished = false;

    // Read by the library's threads too.
    std::atomic<int> m_cancelEpoch{0};
    mutable std::mutex m_failureMutex;
    std::optional<QString> m_failure;
};
