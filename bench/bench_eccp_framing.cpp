// Throughput of cutting the engine's stream into documents, as the client does it: decode each
// received chunk as UTF-8, append, drain. Figures are bytes of stream per second.
#include "eccp_framing.h"
#include "eccp_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <benchmark/benchmark.h>

namespace {

// Borrows the bytes without copying, so the array must outlive the view. The size is cut to what
// remains: with 1050 bytes and chunks of 100, the last view starts at 1000 and holds 50. `at` must
// not pass the end.
QByteArrayView slice(const QByteArray &bytes, qsizetype at, qsizetype size)
{
    return QByteArrayView(bytes.constData() + at, std::min(size, bytes.size() - at));
}

// Responses and events the way engines write them, about 1 MiB.
QByteArray realisticStream()
{
    QByteArray stream;
    const QByteArray decl = "<?xml version=\"1.0\"?>\n";
    // The size is tested before each pair is added, so the stream ends on a whole document, a
    // little over 1 MiB.
    for (int i = 0; stream.size() < 1024 * 1024; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Agent numbers cycle through 1000 to 1039 (i = 41 gives Agent/1001). The name holds a
        // character reference, so the bytes stay ASCII and resolving it is left to the XML reader.
        stream += decl + "<event><agentlinked><agent_number>Agent/" + QByteArray::number(1000 + i % 40) +
                  "</agent_number><queue>8000</queue><callid>" + n +
                  ".1</callid><agent_name>Jo&#xE3;o</agent_name></agentlinked></event>\n";
        stream +=
            decl + "<response id=\"" + n +
            "\"><getagentstatus_response><status>oncall</status><onhold>0</onhold><callinfo>"
            "<callnumber>5511999990000</callnumber><callid>" +
            n +
            ".1</callid><campaign_id>7</campaign_id><callstatus>Success</callstatus>"
            "<linkstart>2026-01-01 10:00:00</linkstart></callinfo></getagentstatus_response></response>\n";
    }
    return stream;
}

const QByteArray &stream()
{
    // Built on the first call and kept, so every chunk size is measured on the same bytes.
    static const QByteArray bytes = realisticStream();
    return bytes;
}

void feedStream(benchmark::State &state, bool parse)
{
    const QByteArray &bytes = stream();
    const qsizetype chunk = state.range(0);
    qint64 documents = 0;
    for (auto _ : state) {
        // One decoder and one buffer serve a whole pass: the decoder holds back a character cut by
        // a chunk edge until its other bytes come, and the buffer keeps the unfinished document.
        // Both are new in each iteration, so nothing carries over.
        QStringDecoder decoder(QStringDecoder::Utf8);
        EccpReceiveBuffer buffer;
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            const QString text = decoder.decode(slice(bytes, at, chunk));
            buffer.append(text);
            const QStringList found = drainDocuments(buffer);
            documents += found.size();
            // The parsed result is otherwise unused; DoNotOptimize keeps the compiler from
            // dropping the work.
            if (parse)
                for (const QString &document : found)
                    benchmark::DoNotOptimize(parseEccpDocument(document));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // kIsRate divides the total over all iterations by the time, which reports documents per
    // second.
    state.counters["documents"] = benchmark::Counter(double(documents), benchmark::Counter::kIsRate);
}

void BM_FramingStream(benchmark::State &state)
{
    feedStream(state, false);
}
BENCHMARK(BM_FramingStream)
    ->ArgName("chunk")
    ->Arg(1)
    ->Arg(100)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond);

// The whole read path of the client: framing and the XML reader.
void BM_FramingAndParseStream(benchmark::State &state)
{
    feedStream(state, true);
}
BENCHMARK(BM_FramingAndParseStream)
    ->ArgName("chunk")
    ->Arg(100)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond);

// One document that keeps arriving in 100-byte chunks before its end tag: each arrival must
// cost its own bytes, not the backlog's.
QByteArray backlog(qsizetype size)
{
    // `size` counts only the filler, so the stream is longer by the declaration and tags. Nothing
    // can be delivered until the end tag arrives with the last bytes.
    return "<?xml version=\"1.0\"?>\n<response id=\"1\"><blob>" + QByteArray(size, 'x') +
           "</blob></response>\n";
}

void BM_FramingBacklog(benchmark::State &state)
{
    const QByteArray bytes = backlog(state.range(0));
    const qsizetype chunk = state.range(1);
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        EccpReceiveBuffer buffer;
        qsizetype documents = 0;
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            const QString text = decoder.decode(slice(bytes, at, chunk));
            buffer.append(text);
            documents += drainDocuments(buffer).size();
        }
        // Exactly one document must come out of a pass; otherwise the figure would describe a
        // drain that lost or split it.
        if (documents != 1) state.SkipWithError("backlog not delivered");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// The arguments are backlog size, then chunk size. From 64 to 256 KiB the time should grow about 4
// times if an arrival costs its own bytes, and about 16 times if it costs the backlog's.
BENCHMARK(BM_FramingBacklog)
    ->ArgNames({"backlog", "chunk"})
    ->Args({64 * 1024, 100})
    ->Args({256 * 1024, 100})
    ->Args({1024 * 1024, 100})
    ->Args({1024 * 1024, 1})
    ->Unit(benchmark::kMillisecond);

// For comparison: rescanning the buffer from its start at every arrival.
QStringList rescanDrain(QString &buffer)
{
    static const QRegularExpression rootName(QStringLiteral("^<([a-zA-Z_][\\w\\-]*)"));
    auto isWs = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; };
    QStringList out;
    for (;;) {
        qsizetype p = 0;
        while (p < buffer.size() && isWs(buffer[p]))
            ++p;
        if (QStringView(buffer).mid(p).startsWith(u"<?")) {
            const qsizetype q = buffer.indexOf(QStringLiteral("?>"), p);
            // With the declaration still incomplete the buffer is left as it is, so the next call
            // sees it from its start.
            if (q < 0) return out;
            p = q + 2;
            while (p < buffer.size() && isWs(buffer[p]))
                ++p;
        }
        const QRegularExpressionMatch match = rootName.match(QStringView(buffer).mid(p));
        const qsizetype q =
            match.hasMatch() ? buffer.indexOf(QStringLiteral("</") + match.captured(1) + u'>', p) : -1;
        // No root name or no end tag yet: blanks and declaration are dropped, but the root stays
        // and is searched again from its first character next time. A name cut by a chunk edge
        // also ends here and is matched anew.
        if (q < 0) {
            buffer.remove(0, p);
            return out;
        }
        // The 3 covers `</` and `>`: for `response`, 8 characters, the end tag takes 11.
        const qsizetype end = q + match.captured(1).size() + 3;
        out.append(buffer.mid(p, end - p));
        buffer.remove(0, end);
    }
}

void BM_RescanBacklog(benchmark::State &state)
{
    const QByteArray bytes = backlog(state.range(0));
    const qsizetype chunk = state.range(1);
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString buffer;
        qsizetype documents = 0;
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            buffer += decoder.decode(slice(bytes, at, chunk));
            documents += rescanDrain(buffer).size();
        }
        if (documents != 1) state.SkipWithError("backlog not delivered");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
// Stops at 256 KiB because the cost is quadratic: about 2,620 arrivals, each scanning 128 Ki
// characters on average, come to some 340 million characters per pass.
BENCHMARK(BM_RescanBacklog)
    ->ArgNames({"backlog", "chunk"})
    ->Args({64 * 1024, 100})
    ->Args({256 * 1024, 100})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
