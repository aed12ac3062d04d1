/*
 * Turns the text of one XML document into a tree of EccpElement values and answers lookups in it.
 * The parser follows the reader's events with a stack of open elements: a start tag pushes, an end
 * tag pops, and characters go to the element on top. firstChild and childText accept a null
 * element, so lookups can be chained without checks in between. A pointer from firstChild points
 * into the tree and is valid only as long as the tree is.
 */
#include "eccp_xml.h"

#include <QXmlStreamReader>

namespace {

QString localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// Relies on texts holding one entry more than children: "a<b>c</b>d" has texts {a, d} and the
// child b, which gives "acd".
void appendInnerText(const EccpElement &element, QString &out)
{
    for (qsizetype i = 0; i < element.texts.size(); ++i) {
        out += element.texts[i];
        if (i < qsizetype(element.children.size())) appendInnerText(element.children[size_t(i)], out);
    }
}

} // namespace

QString EccpElement::attribute(QStringView key) const
{
    for (const auto &[name, value] : attributes)
        if (name == key) return value;
    return {};
}

QString EccpElement::innerText() const
{
    QString out;
    appendInnerText(*this, out);
    return out;
}

std::optional<EccpElement> parseEccpDocument(QStringView text)
{
    QXmlStreamReader reader(text.toString());
    // Prefixes are only dropped from names; an engine need not declare them.
    reader.setNamespaceProcessing(false);

    EccpElement root;
    // These pointers stay valid because only the innermost open element gains children: growing
    // its vector may move closed siblings, but never an element on this path.
    std::vector<EccpElement *> open; // the path from the root to the current element
    bool seenRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // With 256 elements already open, the next start tag is refused; this also bounds the
            // recursion in appendInnerText.
            if (int(open.size()) >= kEccpMaxDepth) return std::nullopt;
            EccpElement *element = &root;
            if (!open.empty()) {
                EccpElement *parent = open.back();
                parent->children.emplace_back();
                parent->texts.append(QString());
                element = &parent->children.back();
            } else if (seenRoot) {
                return std::nullopt;
            }
            seenRoot = true;
            element->qualified = reader.qualifiedName().toString();
            element->name = localName(element->qualified);
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                element->attributes.append(
                    {localName(attribute.qualifiedName()), attribute.value().toString()});
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty()) open.back()->texts.last() += reader.text();
            break;
        default:
            break;
        }
    }
    // Text that ends early is a reader error too, so a half-built tree is never returned.
    if (reader.hasError() || !seenRoot) return std::nullopt;
    return root;
}

const EccpElement *firstChild(const EccpElement *element, QStringView name)
{
    if (!element) return nullptr;
    for (const EccpElement &child : element->children)
        if (child.name == name) return &child;
    return nullptr;
}

std::optional<QString> childText(const EccpElement *element, QStringView name)
{
    const EccpElement *child = firstChild(element, name);
    if (!child) return std::nullopt;
    QString inner = child->innerText().trimmed();
    if (inner.isEmpty()) return std::nullopt;
    return inner;
}

std::optional<QString> text(const EccpElement &response)
{
    return childText(firstChild(&response, u"login_response"), u"app_cookie");
}
