// The received byte stream cut into chunks anywhere: the documents taken out must not depend on
// where the chunks were cut, and each goes on through the XML reader as the client does.
#include "eccp_framing.h"
#include "eccp_xml.h"

#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the chunk sizes; the rest is the stream.
    const unsigned seed = data[0] | (unsigned(data[1]) << 8);
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    // Decoded the way the client decodes, a chunk at a time.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QStringList pieces;
    unsigned state = seed;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece = 1 + qsizetype((state >> 16) % 97);
        pieces.append(decoder.decode(stream.mid(at, piece)));
        at += piece;
    }
    const QString whole = pieces.join(QString());

    EccpReceiveBuffer oneShot;
    oneShot.append(whole);
    const QStringList expected = drainDocuments(oneShot);

    EccpReceiveBuffer chunked;
    QStringList got;
    for (const QString &piece : std::as_const(pieces)) {
        chunked.append(piece);
        got += drainDocuments(chunked);
        if (chunked.size() > whole.size()) std::abort();
    }
    // What is left may differ in leading blanks only: a declaration still arriving keeps the
    // blanks before it, which a cut just before its "?" has already dropped.
    if (got != expected || chunked.text().trimmed() != oneShot.text().trimmed()) std::abort();

    for (const QString &document : got) {
        if (!document.startsWith(u'<')) std::abort();
        if (const std::optional<EccpElement> root = parseEccpDocument(document)) {
            (void)root->attribute(u"id");
            (void)text(*root);
            (void)childText(firstChild(&*root, u"getagentstatus_response"), u"status");
        }
    }
    return 0;
}
