// The engine's XML documents as a small element tree, and the lookups the client makes in them.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

struct EccpElement
{
    QString name;      // local name: a namespace prefix is dropped
    QString qualified; // as written
    QList<QPair<QString, QString>> attributes;
    std::vector<EccpElement> children;
    // Text around the children: texts[i] comes before children[i], texts.last() after the last.
    QStringList texts{QString()};

    // An attribute's value; empty text when absent.
    QString attribute(QStringView key) const;
    // All descendant text joined, in document order.
    QString innerText() const;
};

// Nesting deeper than this makes a document unreadable: no answer of the engine comes close.
inline constexpr int kEccpMaxDepth = 256;

// The root element of one document; none when the text is not well-formed XML or has no element.
std::optional<EccpElement> parseEccpDocument(QStringView text);

// The first direct child whose local name is `name`; null when `element` is null or has none.
const EccpElement *firstChild(const EccpElement *element, QStringView name);

// The trimmed inner text of firstChild(element, name); none when there is no such child or the
// trimmed text is empty.
std::optional<QString> childText(const EccpElement *element, QStringView name);

// The login answer's cookie: response > login_response > app_cookie.
std::optional<QString> text(const EccpElement &response);
