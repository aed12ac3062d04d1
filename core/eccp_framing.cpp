#include "eccp_framing.h"

#include <algorithm>
#include <utility>

namespace {

// Root names longer than this are not names an engine sends; treating them as text keeps the
// end-tag search cheap when such a "document" trickles in.
constexpr qsizetype kMaxNameLength = 1024;
// Consumed text is cut off the front once it is this large and over half the buffer.
constexpr qsizetype kCompactAfter = 4096;

bool isWs(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u >= 0x80;
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == u':';
}

// Markup after "<!" and the text that ends it.
struct MarkupKind
{
    QStringView opening;
    QStringView closing;
};
constexpr MarkupKind kComment{u"<!--", u"-->"};
constexpr MarkupKind kCdata{u"<![CDATA[", u"]]>"};
constexpr MarkupKind kOtherBang{u"<!", u">"};
constexpr MarkupKind kEndTag{u"</", u">"};

class Drain
{
public:
    Drain(QString &text, qsizetype &head) : t(text), head(head), end(text.size()) {}

    QString &t;
    qsizetype &head;
    const qsizetype end;
    QStringList documents;

    qsizetype skipWs(qsizetype p) const
    {
        while (p < end && isWs(t[p]))
            ++p;
        return p;
    }
    bool startsWith(qsizetype p, QStringView prefix) const
    {
        return end - p >= prefix.size() && QStringView(t).mid(p, prefix.size()) == prefix;
    }
    // True while the text from p could still grow into `prefix`.
    bool couldBecome(qsizetype p, QStringView prefix) const
    {
        return end - p < prefix.size() && prefix.startsWith(QStringView(t).mid(p));
    }
    // Position of the two-character text a+b at or after p, or -1.
    qsizetype find2(QChar a, QChar b, qsizetype p) const
    {
        const QChar *chars = t.constData();
        for (const QChar *q = chars + p; q + 1 < chars + end; ++q) {
            q = std::find(q, chars + end - 1, a);
            if (q + 1 >= chars + end) break;
            if (q[1] == b) return q - chars;
        }
        return -1;
    }
    void take(qsizetype from, qsizetype to)
    {
        documents.append(t.mid(from, to - from));
        head = to;
    }
};

} // namespace

void EccpReceiveBuffer::append(QStringView text)
{
    m_text.append(text);
}

void EccpReceiveBuffer::clear()
{
    m_text.clear();
    m_head = 0;
    m_resume = {};
}

QStringList drainDocuments(EccpReceiveBuffer &buffer)
{
    using Wait = EccpReceiveBuffer::Wait;
    Drain d(buffer.m_text, buffer.m_head);
    const QString &t = d.t;
    const qsizetype end = d.end;

    // Each construct handler either consumes text (true: start the next round from the new head)
    // or records where it waits for more text (false: the drain is over).
    auto wait = [&](Wait kind, qsizetype front, qsizetype from, qsizetype nameEnd = 0, QChar quote = {}) {
        const qsizetype h = buffer.m_head;
        buffer.m_resume = {kind, front - h, from - h, nameEnd - h, quote};
        return false;
    };

    auto endTag = [&](qsizetype p, qsizetype nameEnd, qsizetype from) {
        // "</name>" found by stepping from '<' to '<' inline: tags are a few characters apart, so
        // a library substring search per document costs more in calls than in scanning.
        const QChar *chars = t.constData();
        const QChar *name = chars + p + 1;
        const qsizetype nameSize = nameEnd - p - 1;
        const qsizetype closingSize = nameSize + 3;
        const QChar *last = chars + end - closingSize; // the last place a closing tag can start
        for (const QChar *q = chars + std::max(p, from); q <= last; ++q) {
            q = std::find(q, last + 1, u'<');
            if (q > last) break;
            if (q[1] == u'/' && q[closingSize - 1] == u'>' && std::equal(name, name + nameSize, q + 2)) {
                d.take(p, q - chars + closingSize);
                return true;
            }
        }
        d.head = p;
        return wait(Wait::EndTag, p, std::max(p, end - closingSize + 1), nameEnd);
    };

    auto startTag = [&](qsizetype p, qsizetype nameEnd, qsizetype from, QChar quote) {
        qsizetype i = from;
        for (; i < end; ++i) {
            const QChar c = t[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        if (i == end) {
            d.head = p;
            return wait(Wait::StartTag, p, end, nameEnd, quote);
        }
        if (t[i - 1] == u'/') {
            d.take(p, i + 1);
            return true;
        }
        return endTag(p, nameEnd, p);
    };

    auto name = [&](qsizetype p, qsizetype from) {
        qsizetype i = from;
        while (i < end && isNameChar(t[i]) && i - p - 1 <= kMaxNameLength)
            ++i;
        if (i - p - 1 > kMaxNameLength) {
            d.head = p + 1;
            return true;
        }
        if (i == end) {
            d.head = p;
            return wait(Wait::Name, p, i);
        }
        if (!isWs(t[i]) && t[i] != u'>' && t[i] != u'/') {
            d.head = p + 1; // "<" that does not open a name: the rest is text
            return true;
        }
        return startTag(p, i, i, QChar());
    };

    auto markup = [&](qsizetype p, qsizetype from) {
        MarkupKind kind = kEndTag;
        if (t[p + 1] == u'!') {
            if (d.couldBecome(p, kComment.opening) || d.couldBecome(p, kCdata.opening)) {
                d.head = p;
                return wait(Wait::Markup, p, p);
            }
            kind = d.startsWith(p, kComment.opening) ? kComment
                   : d.startsWith(p, kCdata.opening) ? kCdata
                                                     : kOtherBang;
        }
        const qsizetype q = t.indexOf(kind.closing, std::max(from, p + kind.opening.size()));
        if (q < 0) {
            d.head = p;
            return wait(Wait::Markup, p, std::max(p + kind.opening.size(), end - kind.closing.size() + 1));
        }
        d.head = q + kind.closing.size();
        return true;
    };

    auto construct = [&](qsizetype p) {
        if (p == end) {
            d.head = end;
            return false;
        }
        if (t[p] != u'<') {
            const qsizetype q = t.indexOf(u'<', p);
            d.head = q < 0 ? end : q;
            return true;
        }
        if (p + 1 == end) {
            d.head = p;
            return wait(Wait::Opening, p, p);
        }
        const QChar c = t[p + 1];
        if (c == u'?') {
            d.head = p; // the next round skips it as a declaration
            return true;
        }
        if (c == u'!' || c == u'/') return markup(p, p);
        if (isNameStart(c)) return name(p, p + 2);
        d.head = p + 1;
        return true;
    };

    auto declaration = [&](qsizetype p, qsizetype from) {
        const qsizetype q = d.find2(u'?', u'>', std::max(from, p + 2));
        if (q < 0) return wait(Wait::Declaration, p, std::max(p + 2, end - 1));
        return construct(d.skipWs(q + 2));
    };

    auto round = [&]() {
        const EccpReceiveBuffer::Resume r = std::exchange(buffer.m_resume, {});
        const qsizetype h = buffer.m_head;
        switch (r.wait) {
        case Wait::None:
            break;
        case Wait::Opening:
            return construct(h + r.front);
        case Wait::Declaration:
            return declaration(h + r.front, h + r.from);
        case Wait::Markup:
            return markup(h + r.front, h + r.from);
        case Wait::Name:
            return name(h + r.front, h + r.from);
        case Wait::StartTag:
            return startTag(h + r.front, h + r.nameEnd, h + r.from, r.quote);
        case Wait::EndTag:
            return endTag(h + r.front, h + r.nameEnd, h + r.from);
        }
        const qsizetype p = d.skipWs(h);
        if (d.startsWith(p, u"<?")) return declaration(p, p + 2);
        return construct(p);
    };

    while (round()) {
    }

    if (buffer.m_head == buffer.m_text.size()) {
        buffer.m_text.resize(0);
        buffer.m_head = 0;
    } else if (buffer.m_head > kCompactAfter && buffer.m_head * 2 > buffer.m_text.size()) {
        buffer.m_text.remove(0, buffer.m_head);
        buffer.m_head = 0;
    }
    return std::move(d.documents);
}
