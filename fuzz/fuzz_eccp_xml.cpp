// One received document through the XML reader and every lookup the client makes in it.
#include "eccp_xml.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The root counts as depth 1. Each element must hold one more text than it has children: two
// children need three texts, and an element without children needs one.
void walk(const EccpElement &element, int depth)
{
    // Tested before going down, so this recursion is bounded as well.
    if (depth > kEccpMaxDepth) std::abort();
    if (element.texts.size() != qsizetype(element.children.size()) + 1) std::abort();
    (void)element.attribute(u"id");
    for (const EccpElement &child : element.children)
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString document = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<EccpElement> root = parseEccpDocument(document);
    // A document the reader turns down is an ordinary result, not a failure.
    if (!root) return 0;
    walk(*root, 1);
    (void)text(*root);
    // The result may be null and is passed on untested, so the lookups below also run without a
    // parent.
    const EccpElement *answer = firstChild(&*root, u"getagentstatus_response");
    (void)childText(answer, u"status");
    if (const EccpElement *call = firstChild(answer, u"callinfo")) (void)childText(call, u"callid");
    for (const EccpElement &child : root->children) {
        (void)childText(&child, u"agent_number");
        (void)childText(&child, u"agent");
    }
    return 0;
}
