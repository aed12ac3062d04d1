#include "recording_feed.h"

#include "mpv_library.h"
#include "network_failure.h"

#include <QNetworkReply>
#include <condition_variable>
#include <cstring>

namespace {

// How often a waiting read looks at the cancellation it cannot be woken for.
constexpr std::chrono::milliseconds kWaitSlice{100};

// "bytes 100-199/1000": the first byte and the total (-1 when "*").
std::optional<std::pair<qint64, qint64>> contentRange(const QByteArray &header)
{
    const QByteArray text = header.trimmed();
    if (!text.startsWith("bytes ")) return std::nullopt;
    const qsizetype dash = text.indexOf('-');
    const qsizetype slash = text.indexOf('/');
    if (dash < 0 || slash < dash) return std::nullopt;
    bool ok = false;
    const qint64 first = text.mid(6, dash - 6).trimmed().toLongLong(&ok);
    if (!ok || first < 0) return std::nullopt;
    const QByteArray totalText = text.mid(slash + 1).trimmed();
    if (totalText == "*") return std::pair(first, qint64(-1));
    const qint64 total = totalText.toLongLong(&ok);
    if (!ok || total < 0) return std::nullopt;
    return std::pair(first, total);
}

} // namespace

// One opening of a recording, shared by the library's reading thread (read, seek, size, close)
// and the console's thread (what arrives). Everything below the mutex is guarded by it.
class RecordingFeed::Stream
{
public:
    enum class Fetch { Running, Ended, Failed };

    Stream(RecordingFeed *feed, int epoch) : feed(feed), epoch(epoch) {}

    RecordingFeed *const feed; // outlives every call from the library (it is destroyed after it)
    const int epoch;

    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool headKnown = false;
    std::optional<QString> failure;
    qint64 size = -1;
    qint64 position = 0;
    QByteArray buffer; // the bytes from bufferStart on
    qint64 bufferStart = 0;
    quint64 generation = 0; // of the fetch the buffer is filled from
    Fetch fetch = Fetch::Running;
    qint64 fetchNext = 0; // where the fetch's next byte goes
    bool fetchDelivered = false;
    std::optional<QString> fetchFailure;
    bool pumpAsked = false;

    bool cancelled() const { return closed || feed->m_cancelEpoch.load() != epoch; }

    // Asks the console's thread for bytes from `from` on, dropping what was buffered.
    void startFetch(const std::shared_ptr<Stream> &self, qint64 from)
    {
        ++generation;
        fetch = Fetch::Running;
        fetchNext = from;
        fetchDelivered = false;
        fetchFailure.reset();
        pumpAsked = false;
        buffer.clear();
        bufferStart = from;
        const quint64 asked = generation;
        QMetaObject::invokeMethod(
            feed, [feed = feed, self, from, asked] { feed->fetch(self, from, asked); }, Qt::QueuedConnection);
    }

    // Waits for a change; false when the wait for data ran out.
    bool waitForData(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point deadline)
    {
        const quint64 seen = generation;
        const qint64 next = fetchNext;
        const Fetch state = fetch;
        while (!cancelled() && generation == seen && fetchNext == next && fetch == state && !failure) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            changed.wait_for(lock, kWaitSlice);
        }
        return true;
    }

    int64_t read(const std::shared_ptr<Stream> &self, char *out, uint64_t wanted)
    {
        std::unique_lock lock(mutex);
        auto deadline = std::chrono::steady_clock::now() + dataTimeout();
        for (;;) {
            if (cancelled() || failure) return -1;
            const qint64 end = bufferStart + buffer.size();
            if (position >= bufferStart && position < end) {
                const qint64 offset = position - bufferStart;
                const qint64 count = std::min<qint64>(qint64(wanted), end - position);
                std::memcpy(out, buffer.constData() + offset, size_t(count));
                position += count;
                buffer.remove(0, offset + count);
                bufferStart = position;
                if (fetch == Fetch::Running && !pumpAsked && buffer.size() < kBufferBytes / 2) {
                    pumpAsked = true;
                    const quint64 asked = generation;
                    QMetaObject::invokeMethod(
                        feed, [feed = feed, self, asked] { feed->pump(self, asked); }, Qt::QueuedConnection);
                }
                return count;
            }
            if (size >= 0 && position >= size) return 0;
            if (fetchNext == position) {
                if (fetch == Fetch::Running) {
                    if (!waitForData(lock, deadline)) {
                        failure = stalledText(dataTimeout());
                        feed->setFailure(*failure);
                        return -1;
                    }
                    if (fetchDelivered) deadline = std::chrono::steady_clock::now() + dataTimeout();
                    continue;
                }
                // A fetch that ends without a byte for this position is the end, or the failure.
                if (fetch == Fetch::Ended && (!fetchDelivered || size < 0)) return 0;
                if (fetch == Fetch::Failed && !fetchDelivered) {
                    failure = fetchFailure;
                    feed->setFailure(*failure);
                    return -1;
                }
            }
            // Somewhere else, or a connection lost on the way: ask from here.
            startFetch(self, position);
            deadline = std::chrono::steady_clock::now() + dataTimeout();
        }
    }

    int64_t seek(int64_t offset)
    {
        std::lock_guard lock(mutex);
        if (cancelled() || offset < 0) return MPV_ERROR_GENERIC;
        position = offset;
        return offset;
    }

    int64_t totalSize()
    {
        std::lock_guard lock(mutex);
        return size >= 0 ? size : int64_t(MPV_ERROR_UNSUPPORTED);
    }

    // Until the first answer's head is known; false when the opening failed or was cancelled.
    bool waitForHead()
    {
        std::unique_lock lock(mutex);
        while (!cancelled() && !headKnown && !failure && fetch == Fetch::Running)
            changed.wait_for(lock, kWaitSlice);
        if (!headKnown && !failure && fetch == Fetch::Failed) failure = fetchFailure;
        if (failure) feed->setFailure(*failure);
        return headKnown && !failure && !cancelled();
    }

    void cancel()
    {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }
};

namespace {

// What the library holds for an open stream.
struct Cookie
{
    std::shared_ptr<RecordingFeed::Stream> stream;
};

int64_t readFn(void *cookie, char *buffer, uint64_t size)
{
    auto *c = static_cast<Cookie *>(cookie);
    return c->stream->read(c->stream, buffer, size);
}

int64_t seekFn(void *cookie, int64_t offset)
{
    return static_cast<Cookie *>(cookie)->stream->seek(offset);
}

int64_t sizeFn(void *cookie)
{
    return static_cast<Cookie *>(cookie)->stream->totalSize();
}

void cancelFn(void *cookie)
{
    static_cast<Cookie *>(cookie)->stream->cancel();
}

void closeFn(void *cookie)
{
    auto *c = static_cast<Cookie *>(cookie);
    c->stream->cancel();
    delete c;
}

} // namespace

std::chrono::milliseconds &RecordingFeed::dataTimeout()
{
    static std::chrono::milliseconds timeout{30000};
    return timeout;
}

RecordingFeed::RecordingFeed(QObject *parent) : QObject(parent) {}

RecordingFeed::~RecordingFeed()
{
    cancelAll();
}

bool RecordingFeed::attach(const MpvLibrary &lib, mpv_handle *mpv)
{
    return lib.streamCbAddRo(mpv, kProtocol, this, &RecordingFeed::openStream) >= 0;
}

QByteArray RecordingFeed::use(RecordingSource source)
{
    m_source = std::move(source);
    {
        std::lock_guard lock(m_failureMutex);
        m_failure.reset();
    }
    static int opened = 0;
    return QByteArray(kProtocol) + "://" + QByteArray::number(++opened);
}

void RecordingFeed::cancelAll()
{
    ++m_cancelEpoch;
    if (m_stream) m_stream->cancel();
    m_reply.reset();
    m_stream.reset();
}

std::optional<QString> RecordingFeed::failure() const
{
    std::lock_guard lock(m_failureMutex);
    return m_failure;
}

void RecordingFeed::setFailure(const QString &text)
{
    std::lock_guard lock(m_failureMutex);
    m_failure = text;
}

// On the library's thread: the recording's first bytes are asked for, and the opening waits for
// their answer, so that a refused or missing recording fails the opening with its reason.
int RecordingFeed::openStream(void *feed, char *, mpv_stream_cb_info *info)
{
    auto *self = static_cast<RecordingFeed *>(feed);
    auto stream = std::make_shared<Stream>(self, self->m_cancelEpoch.load());
    {
        std::lock_guard lock(stream->mutex);
        QMetaObject::invokeMethod(
            self, [self, stream] { self->begin(stream); }, Qt::QueuedConnection);
        stream->startFetch(stream, 0);
    }
    if (!stream->waitForHead()) return MPV_ERROR_LOADING_FAILED;
    info->cookie = new Cookie{stream};
    info->read_fn = readFn;
    info->seek_fn = seekFn;
    info->size_fn = sizeFn;
    info->close_fn = closeFn;
    info->cancel_fn = cancelFn;
    return 0;
}

void RecordingFeed::begin(std::shared_ptr<Stream> stream)
{
    if (stream->cancelled()) return;
    if (m_stream) m_stream->cancel();
    m_reply.reset();
    m_stream = std::move(stream);
}

void RecordingFeed::fetch(std::shared_ptr<Stream> stream, qint64 from, quint64 generation)
{
    if (stream != m_stream || stream->cancelled() || !m_source) return;
    m_reply.reset();
    m_replyGeneration = generation;
    m_replyFinished = false;
    m_skip = 0;
    m_reply = m_source(from);
    if (!m_reply) {
        std::lock_guard lock(stream->mutex);
        if (generation != stream->generation) return;
        stream->fetch = Stream::Fetch::Failed;
        stream->fetchFailure = QStringLiteral("a conexao com o servidor foi encerrada");
        stream->changed.notify_all();
        return;
    }
    QNetworkReply *reply = m_reply->reply();
    // The network keeps what the buffer has no room for: no more is read off the socket then.
    reply->setReadBufferSize(kBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [this, stream, generation] { onHead(stream, generation); });
    connect(reply, &QNetworkReply::readyRead, this, [this, stream, generation] { pump(stream, generation); });
    connect(reply, &QNetworkReply::finished, this,
            [this, stream, generation] { onFinished(stream, generation); });
}

void RecordingFeed::onHead(const std::shared_ptr<Stream> &stream, quint64 generation)
{
    if (stream != m_stream || generation != m_replyGeneration) return;
    QNetworkReply *reply = m_reply->reply();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status yet, or a redirect on its way (or refused by the guard): the end tells.
    if (status == 0 || (status >= 300 && status < 400)) return;
    std::lock_guard lock(stream->mutex);
    if (generation != stream->generation) return;
    const qint64 from = stream->fetchNext;
    if (status == 206) {
        const auto range = contentRange(reply->rawHeader("Content-Range"));
        if (!range || range->first > from) {
            stream->failure = QStringLiteral("o servidor enviou outro trecho da gravação");
        } else {
            m_skip = from - range->first;
            if (range->second >= 0) stream->size = range->second;
        }
    } else if (status == 200) {
        // The whole recording again: what comes before the position is skipped.
        m_skip = from;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && reply->rawHeader("Content-Encoding").isEmpty())
            stream->size = length.toLongLong();
    } else {
        stream->failure = QStringLiteral("a gravação não pôde ser carregada (HTTP %1)").arg(status);
    }
    stream->headKnown = true;
    stream->changed.notify_all();
    if (stream->failure) m_reply.reset();
}

void RecordingFeed::pump(std::shared_ptr<Stream> stream, quint64 generation)
{
    if (stream != m_stream || generation != m_replyGeneration || !m_reply) return;
    QNetworkReply *reply = m_reply->reply();
    std::unique_lock lock(stream->mutex);
    if (generation != stream->generation) return;
    stream->pumpAsked = false;
    while (stream->buffer.size() < kBufferBytes && reply->bytesAvailable() > 0) {
        const qint64 room = kBufferBytes - stream->buffer.size();
        QByteArray chunk = m_reply->read(std::min(room, reply->bytesAvailable()));
        if (chunk.isEmpty()) break;
        if (m_skip > 0) {
            const qint64 dropped = std::min<qint64>(m_skip, chunk.size());
            chunk.remove(0, dropped);
            m_skip -= dropped;
        }
        stream->buffer.append(chunk);
        stream->fetchNext += chunk.size();
        if (!chunk.isEmpty()) stream->fetchDelivered = true;
    }
    if (m_replyFinished && reply->bytesAvailable() == 0) {
        // Every byte handed on: the fetch's end is now what the reader meets.
        std::optional<QString> failure;
        try {
            m_reply->throwIfFailed();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        stream->fetch = failure ? Stream::Fetch::Failed : Stream::Fetch::Ended;
        stream->fetchFailure = failure;
        lock.unlock();
        m_reply.reset();
        lock.lock();
    }
    stream->changed.notify_all();
}

void RecordingFeed::onFinished(const std::shared_ptr<Stream> &stream, quint64 generation)
{
    if (stream != m_stream || generation != m_replyGeneration || !m_reply) return;
    m_replyFinished = true;
    pump(stream, generation);
}
