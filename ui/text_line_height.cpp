/*
 * Sets a proportional line height on the whole document, and again after each contentsChanged.
 * Both setters end in apply(), which does nothing while there is no document, so they can be
 * called in either order.
 */
#include "text_line_height.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

void TextLineHeight::setDocument(QQuickTextDocument *document)
{
    if (document == m_document) return;
    // Otherwise edits to the previous document would still trigger apply() on the new one.
    disconnect(m_watch);
    m_document = document;
    if (document && document->textDocument())
        m_watch =
            connect(document->textDocument(), &QTextDocument::contentsChanged, this, &TextLineHeight::apply);
    apply();
    emit documentChanged();
}

void TextLineHeight::setPercent(int percent)
{
    if (percent == m_percent) return;
    m_percent = percent;
    apply();
    emit percentChanged();
}

void TextLineHeight::apply()
{
    if (m_applying || !m_document || !m_document->textDocument()) return;
    m_applying = true; // the format change below is itself a change of the contents
    QTextCursor cursor(m_document->textDocument());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_percent, QTextBlockFormat::ProportionalHeight);
    // Merging leaves the blocks' other format properties as they were.
    cursor.mergeBlockFormat(format);
    m_applying = false;
}
