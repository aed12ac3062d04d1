// Spaces the lines of a plain-text TextEdit. Qt Quick's TextEdit has no line height of its own,
// and turning plain text into rich text only for that would let markup in it format the text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

class TextLineHeight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)

public:
    explicit TextLineHeight(QObject *parent = nullptr) : QObject(parent) {}

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    // Of the font's line height; 100 is single spacing.
    int percent() const { return m_percent; }
    void setPercent(int percent);

signals:
    void documentChanged();
    void percentChanged();

private:
    // Every block of the document gets the line height; run again whenever its text is replaced.
    void apply();

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_watch;
    int m_percent = 100;
    bool m_applying = false;
};
