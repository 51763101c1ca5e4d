#include "xml/XmlParser.h"

#include "xml/XmlDocumentData.h"

#include <algorithm>
#include <cstdint>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zrv::detail {
namespace {

// Nothing is ever read through the parser's own loader: documents arrive as bytes,
// and an entity or DTD that names a file or URL must get nothing.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// Entities are kept as references in the tree, so libxml2's amplification guard
// (which watches substitution) does not see a document whose few references each
// stand for a large text; reading such a text would allocate gigabytes.
class ExpansionMeter
{
public:
    std::uint64_t children(xmlNodePtr first)
    {
        std::uint64_t total = 0;
        for (xmlNodePtr n = first; n; n = n->next)
            total = add(total, node(n));
        return total;
    }

private:
    static std::uint64_t add(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t cap = std::numeric_limits<std::uint64_t>::max() / 2;
        return std::min(cap, std::min(a, cap) + std::min(b, cap));
    }

    std::uint64_t node(xmlNodePtr n)
    {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            return n->content ? static_cast<std::uint64_t>(xmlStrlen(n->content)) : 0;
        case XML_ENTITY_REF_NODE:
            return n->children ? entity(reinterpret_cast<xmlEntityPtr>(n->children)) : 0;
        case XML_ELEMENT_NODE: {
            std::uint64_t total = children(n->children);
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                total = add(total, children(a->children));
            return total;
        }
        default:
            return 0;
        }
    }

    std::uint64_t entity(xmlEntityPtr ent)
    {
        // A reference loop (which the parser refuses anyway) counts as nothing.
        if (auto it = m_sizes.find(ent); it != m_sizes.end())
            return it->second;
        m_sizes.emplace(ent, 0);
        const std::uint64_t size = children(ent->children);
        m_sizes[ent] = size;
        return size;
    }

    std::unordered_map<xmlEntityPtr, std::uint64_t> m_sizes;
};

bool expandsTooFar(xmlDocPtr doc, qsizetype inputSize)
{
    const std::uint64_t limit =
        std::max<std::uint64_t>(10u << 20, 10 * static_cast<std::uint64_t>(inputSize));
    return ExpansionMeter().children(doc->children) > limit;
}

struct ContextDeleter
{
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

} // namespace

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternal);
    });
}

xmlDocPtr parseXml(const QByteArray& bytes, const QString& url, bool ignoreDeclaredEncoding,
                   bool keepBlankText, XmlParseError& error)
{
    initLibxml();
    error = {};
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        error = {XML_ERR_NO_MEMORY, QStringLiteral("Out of memory."), 0, 0};
        return nullptr;
    }
    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDVALID or XML_PARSE_HUGE.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (!keepBlankText)
        options |= XML_PARSE_NOBLANKS;
    if (ignoreDeclaredEncoding)
        options |= XML_PARSE_IGNORE_ENC;
    const QByteArray name = url.toUtf8();
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()),
                          name.constData(), ignoreDeclaredEncoding ? "UTF-8" : nullptr, options);
    if (doc && ctxt->wellFormed && !expandsTooFar(doc, bytes.size()))
        return doc;
    if (doc && ctxt->wellFormed) {
        error = {
            XML_ERR_ENTITY_LOOP,
            QStringLiteral("Entity references expand to more text than the document may hold."), 0,
            0};
    } else if (const xmlError* last = xmlCtxtGetLastError(ctxt.get()); last && last->code) {
        error = {last->code, fromXml(reinterpret_cast<const xmlChar*>(last->message)).trimmed(),
                 last->line, last->int2};
    } else {
        error = {XML_ERR_INTERNAL_ERROR, QStringLiteral("The document could not be parsed."), 0, 0};
    }
    xmlFreeDoc(doc);
    return nullptr;
}

} // namespace zrv::detail
