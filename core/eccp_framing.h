// Cutting the engine's byte stream into XML documents. Documents have no length prefix and no
// separator: each is one root element, from its start tag to the first matching end tag.
// Pure text processing, no socket: the client feeds what it receives and takes whole documents.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Text received but not yet cut into documents. Besides the text it remembers where the last
// drain stopped waiting, so that a document arriving a byte at a time costs time linear in its
// size rather than a rescan from the front at every arrival.
class EccpReceiveBuffer
{
public:
    void append(QStringView text);
    void clear();

    // Characters held: an incomplete document and whatever precedes it.
    qsizetype size() const { return m_text.size() - m_head; }
    QStringView text() const { return QStringView(m_text).mid(m_head); }

private:
    friend QStringList drainDocuments(EccpReceiveBuffer &buffer);

    // Where a drain stopped for lack of text. Positions are relative to m_head and stay valid
    // while only appends happen.
    enum class Wait { None, Opening, Declaration, Markup, Name, StartTag, EndTag };
    struct Resume
    {
        Wait wait = Wait::None;
        qsizetype front = 0;   // where the construct being waited for begins
        qsizetype from = 0;    // where scanning goes on
        qsizetype nameEnd = 0; // start tags: end of the root name
        QChar quote;           // start tags: the open attribute quote, if any
    };

    QString m_text;
    qsizetype m_head = 0; // m_text before m_head is consumed
    Resume m_resume;
};

// Takes every complete document from the front of the buffer, in order, and leaves the rest.
//
// Blanks (space, line feed, carriage return, tab) and one XML declaration ("<?" to "?>") before a
// document are dropped; a declaration still arriving leaves the buffer as it is. A document is
// "<" + name, through the first "</name>" after it, its content not inspected; a root written as
// an empty-element tag ("<name .../>") is a document by itself. Text that can never begin a
// document is skipped so later documents still arrive: text outside any element, comments,
// CDATA sections, document type declarations, end tags without a start, and a "<" that does not
// open a name. Root names may carry a namespace prefix.
QStringList drainDocuments(EccpReceiveBuffer &buffer);
