/*
 * Implements XmlNode as a raw libxml2 node paired with the shared XmlDocumentData, which keeps the
 * whole document alive while any handle exists. setText, removeAttribute and removeChild unlink
 * nodes into the detached set instead of freeing them, and appendChild takes a node back out of
 * that set when it links it. Children are linked by hand through linkLast, so libxml2 never merges
 * away a node that a handle points to. XPath runs over the owning document with this node as its
 * context.
 */
#include "xml/XmlNode.h"

#include "com/ComError.h"
#include "com/ComTypes.h"
#include "xml/XmlDocumentData.h"

#include <QStringList>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>

namespace zrv {
namespace {

const QString kSource = QStringLiteral("XmlDocument");

[[noreturn]] void fail(HRESULT number, const QString& description)
{
    throw ComError(number, kSource, description);
}

QString qualifiedName(const xmlNode* node)
{
    // For example, prefix a and name b give "a:b", while a node in a default namespace gives just
    // "b".
    const QString name = detail::fromXml(node->name);
    if (node->ns && node->ns->prefix)
        return detail::fromXml(node->ns->prefix) + u':' + name;
    return name;
}

xmlAttrPtr findAttribute(xmlNodePtr element, const QString& name)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        // The match compares the prefix:name text exactly, not the namespace URI, so "a:b" does
        // not find "b".
        if (qualifiedName(reinterpret_cast<xmlNodePtr>(a)) == name)
            return a;
    }
    return nullptr;
}

void requireName(const QString& name)
{
    if (xmlValidateQName(detail::xmlText(name.toUtf8()), 0) != 0)
        fail(E_INVALIDARG, QStringLiteral("'%1' is not a valid name.").arg(name));
}

// Writes an attribute's value as plain text (no entity references are parsed from it).
void setAttributeValue(xmlAttrPtr attr, const QString& value)
{
    // The old text children are freed, and one new text node is hung under the attribute by hand,
    // so characters such as & or < in value stay literal.
    xmlFreeNodeList(attr->children);
    xmlNodePtr text = xmlNewDocText(attr->doc, detail::xmlText(value.toUtf8()));
    text->parent = reinterpret_cast<xmlNodePtr>(attr);
    attr->children = attr->last = text;
}

bool isAncestorOrSelf(const xmlNode* candidate, const xmlNode* node)
{
    // Walks up the parent links and is true when candidate is node itself or any of its ancestors.
    for (const xmlNode* n = node; n; n = n->parent) {
        if (n == candidate)
            return true;
    }
    return false;
}

// Links child as the last child by hand: xmlAddChild would merge a text node into
// its neighbour and free it, leaving handles to it dangling.
void linkLast(xmlNodePtr parent, xmlNodePtr child)
{
    child->parent = parent;
    child->prev = parent->last;
    child->next = nullptr;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    // The parent's children pointer is set only when it had no last child, which means it was
    // empty.
    parent->last = child;
}

void collectXPathError(void* userData, xmlErrorPtr error)
{
    // Each error overwrites the string given as userData, so the last message reported wins.
    if (error && error->message)
        *static_cast<QString*>(userData) =
            detail::fromXml(reinterpret_cast<const xmlChar*>(error->message)).trimmed();
}

struct XPathContextDeleter
{
    void operator()(xmlXPathContextPtr ctx) const { xmlXPathFreeContext(ctx); }
};
struct XPathObjectDeleter
{
    void operator()(xmlXPathObjectPtr obj) const { xmlXPathFreeObject(obj); }
};

} // namespace

XmlNode::XmlNode(std::shared_ptr<detail::XmlDocumentData> doc, _xmlNode* node)
    : m_doc(node ? std::move(doc) : nullptr), m_node(node)
{
}

void XmlNode::requireElement(const char* operation) const
{
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        fail(E_FAIL, QStringLiteral("%1 needs an element node.").arg(QLatin1String(operation)));
}

XmlNodeType XmlNode::nodeType() const
{
    if (!m_node)
        return XmlNodeType::Invalid;
    // These three libxml2 numbers differ from the DOM's, and any other type above notation counts
    // as invalid.
    switch (m_node->type) {
    case XML_DTD_NODE:
        return XmlNodeType::DocumentType;
    case XML_HTML_DOCUMENT_NODE:
        return XmlNodeType::Document;
    case XML_ENTITY_DECL:
        return XmlNodeType::Entity;
    default:
        // libxml2 numbers the DOM's node types as the platform does.
        return m_node->type <= XML_NOTATION_NODE ? static_cast<XmlNodeType>(m_node->type)
                                                 : XmlNodeType::Invalid;
    }
}

QString XmlNode::nodeName() const
{
    if (!m_node)
        return {};
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(m_node);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    default:
        return detail::fromXml(m_node->name);
    }
}

QString XmlNode::localName() const
{
    if (!m_node || (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_ATTRIBUTE_NODE))
        return {};
    // A prefix that no declaration binds stays in libxml2's name.
    const QString name = detail::fromXml(m_node->name);
    // For example, "x:item" gives "item", and a name with no colon is returned whole, because
    // lastIndexOf gives -1.
    return name.mid(name.lastIndexOf(u':') + 1);
}

QString XmlNode::namespaceURI() const
{
    if (!m_node || (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_ATTRIBUTE_NODE) ||
        !m_node->ns)
        return {};
    return detail::fromXml(m_node->ns->href);
}

QString XmlNode::text() const
{
    // For an element this is the joined text of all its descendants, and takeXml frees libxml2's
    // buffer.
    return m_node ? detail::takeXml(xmlNodeGetContent(m_node)) : QString();
}

void XmlNode::setText(const QString& text)
{
    if (!m_node)
        fail(E_POINTER, QStringLiteral("The node is not set."));
    const QByteArray utf8 = text.toUtf8();
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        // The old children are kept as detached nodes, so handles to them stay valid, and then one
        // text node takes their place.
        while (xmlNodePtr child = m_node->children) {
            xmlUnlinkNode(child);
            m_doc->adoptDetached(child);
        }
        linkLast(m_node, xmlNewDocText(m_node->doc, detail::xmlText(utf8)));
        break;
    case XML_ATTRIBUTE_NODE:
        setAttributeValue(reinterpret_cast<xmlAttrPtr>(m_node), text);
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(m_node, detail::xmlText(utf8));
        break;
    default:
        fail(E_FAIL, QStringLiteral("The text of a %1 node cannot be set.").arg(nodeName()));
    }
}

QString XmlNode::xml() const
{
    if (!m_node)
        return {};
    // A document is written as its top-level children joined by newlines, for example a comment
    // and the root give two lines.
    if (m_node->type == XML_DOCUMENT_NODE || m_node->type == XML_HTML_DOCUMENT_NODE) {
        QStringList parts;
        for (xmlNodePtr n = m_node->children; n; n = n->next)
            parts << XmlNode(m_doc, n).xml();
        return parts.join(u'\n');
    }
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    // The node is dumped with level 0 and no formatting, so white-space text is kept exactly as it
    // is in the tree.
    xmlNodeDump(buffer.get(), m_node->doc, m_node, 0, 0);
    const QString markup = detail::fromXml(xmlBufferContent(buffer.get()));
    // An attribute comes out as ` name="value"`.
    return m_node->type == XML_ATTRIBUTE_NODE ? markup.trimmed() : markup;
}

QString XmlNode::attribute(const QString& name) const
{
    const xmlAttrPtr attr = findAttribute(m_node, name);
    return attr ? detail::takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr)))
                : QString();
}

bool XmlNode::hasAttribute(const QString& name) const
{
    return findAttribute(m_node, name) != nullptr;
}

QList<std::pair<QString, QString>> XmlNode::attributes() const
{
    QList<std::pair<QString, QString>> result;
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return result;
    for (xmlAttrPtr a = m_node->properties; a; a = a->next) {
        const auto node = reinterpret_cast<xmlNodePtr>(a);
        // Each pair holds the qualified name and the text value, in order. Namespace declarations
        // are not attributes in libxml2, so they never appear here.
        result.append({qualifiedName(node), detail::takeXml(xmlNodeGetContent(node))});
    }
    return result;
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    requireElement("setAttribute");
    // An existing attribute is overwritten before any validation, so only new names go through
    // requireName.
    if (const xmlAttrPtr existing = findAttribute(m_node, name)) {
        setAttributeValue(existing, value);
        return;
    }
    requireName(name);
    const QByteArray utf8Value = value.toUtf8();
    const qsizetype colon = name.indexOf(u':');
    const QByteArray prefix = colon < 0 ? QByteArray() : name.left(colon).toUtf8();
    // For example, xmlns:p declares the prefix p with value as its URI, and a plain xmlns declares
    // the default namespace with a null prefix.
    if (name == u"xmlns" || prefix == "xmlns") {
        // A declaration, not an attribute, in libxml2's tree.
        const QByteArray declared = colon < 0 ? QByteArray() : name.mid(colon + 1).toUtf8();
        // xmlNewNs gives null when the element already declares that prefix, and that case throws.
        if (!xmlNewNs(m_node, detail::xmlText(utf8Value),
                      declared.isNull() ? nullptr : detail::xmlText(declared)))
            fail(E_FAIL, QStringLiteral("The namespace '%1' cannot be declared here.").arg(name));
        return;
    }
    // If no namespace in scope binds the prefix, ns is null and the whole name, colon included,
    // becomes the local name, which is the case localName allows for.
    xmlNsPtr ns =
        prefix.isEmpty() ? nullptr : xmlSearchNs(m_node->doc, m_node, detail::xmlText(prefix));
    const QByteArray local = (ns ? name.mid(colon + 1) : name).toUtf8();
    xmlNewNsProp(m_node, ns, detail::xmlText(local), detail::xmlText(utf8Value));
}

void XmlNode::removeAttribute(const QString& name)
{
    requireElement("removeAttribute");
    if (const xmlAttrPtr attr = findAttribute(m_node, name)) {
        // The attribute is kept as a detached node, so handles to it stay valid until the document
        // dies.
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(attr));
        m_doc->adoptDetached(reinterpret_cast<xmlNodePtr>(attr));
    }
}

XmlNode XmlNode::parentNode() const
{
    // A detached node has a null parent, which the constructor turns into a null handle.
    return m_node ? XmlNode(m_doc, m_node->parent) : XmlNode();
}

XmlNodeList XmlNode::childNodes() const
{
    XmlNodeList result;
    // Attributes report no children, even though libxml2 stores their value as text children.
    if (!m_node || m_node->type == XML_ATTRIBUTE_NODE)
        return result;
    for (xmlNodePtr n = m_node->children; n; n = n->next)
        result.append(XmlNode(m_doc, n));
    return result;
}

XmlNodeList XmlNode::childElements() const
{
    XmlNodeList result;
    if (!m_node || m_node->type == XML_ATTRIBUTE_NODE)
        return result;
    for (xmlNodePtr n = m_node->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            result.append(XmlNode(m_doc, n));
    }
    return result;
}

XmlNode XmlNode::selectSingleNode(const QString& xpath) const
{
    const XmlNodeList nodes = selectNodes(xpath);
    return nodes.isEmpty() ? XmlNode() : nodes.first();
}

XmlNodeList XmlNode::selectNodes(const QString& xpath) const
{
    if (!m_node)
        fail(E_POINTER, QStringLiteral("The node is not set."));
    detail::initLibxml();
    // The context is built on the owning document, but evaluation starts at this node, so relative
    // paths resolve from it.
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> ctx(xmlXPathNewContext(m_doc->doc));
    if (!ctx)
        fail(E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    QString message;
    ctx->node = m_node;
    ctx->error = collectXPathError;
    ctx->userData = &message;
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(detail::xmlText(xpath.toUtf8()), ctx.get()));
    // A null result means the expression failed, and message holds libxml2's last error text, or
    // stays empty if none was reported.
    if (!result)
        fail(E_FAIL, QStringLiteral("The expression '%1' is not valid: %2").arg(xpath, message));
    // A number, string or boolean result, such as count(a), throws instead of being converted.
    if (result->type != XPATH_NODESET)
        fail(E_FAIL, QStringLiteral("The expression '%1' does not select nodes.").arg(xpath));
    XmlNodeList nodes;
    if (xmlNodeSetPtr set = result->nodesetval) {
        // Sorting puts the nodes in document order, so selectSingleNode returns the earliest
        // match.
        xmlXPathNodeSetSort(set);
        for (int i = 0; i < set->nodeNr; ++i) {
            // Namespace nodes are copies that die with the result.
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                nodes.append(XmlNode(m_doc, set->nodeTab[i]));
        }
    }
    return nodes;
}

XmlNode XmlNode::appendChild(const XmlNode& child)
{
    if (!m_node || !child.m_node)
        fail(E_POINTER, QStringLiteral("The node is not set."));
    // Only elements, XML documents and fragments take children, and attributes, documents, DTDs
    // and entity declarations are refused as children.
    const bool container = m_node->type == XML_ELEMENT_NODE || m_node->type == XML_DOCUMENT_NODE ||
                           m_node->type == XML_DOCUMENT_FRAG_NODE;
    const auto type = child.m_node->type;
    if (!container || type == XML_ATTRIBUTE_NODE || type == XML_DOCUMENT_NODE ||
        type == XML_HTML_DOCUMENT_NODE || type == XML_DTD_NODE || type == XML_ENTITY_DECL)
        fail(E_FAIL, QStringLiteral("A %1 node cannot take a %2 node as its child.")
                         .arg(nodeName(), child.nodeName()));
    xmlNodePtr node = child.m_node;
    // A node from another document is deep-copied, which leaves the original in place. A node of
    // this document is moved instead, and it must not be this node or one of its ancestors.
    if (child.m_doc != m_doc) {
        node = xmlDocCopyNode(child.m_node, m_doc->doc, 1);
        if (!node)
            fail(E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    } else if (isAncestorOrSelf(node, m_node)) {
        fail(E_FAIL, QStringLiteral("A node cannot be appended inside itself."));
    }
    // A document keeps one root element, and a fresh copy is freed before throwing because nothing
    // else owns it.
    if (m_node->type == XML_DOCUMENT_NODE && type == XML_ELEMENT_NODE &&
        xmlDocGetRootElement(m_doc->doc)) {
        if (node != child.m_node)
            xmlFreeNode(node);
        fail(E_FAIL, QStringLiteral("The document already has a root element."));
    }
    // Only an original node needs unlinking, since a copy has no links. Erasing it from the
    // detached set hands ownership to the tree.
    if (node == child.m_node)
        xmlUnlinkNode(node);
    m_doc->detached.erase(node);
    linkLast(m_node, node);
    // A moved node may use a namespace declared by its former ancestors.
    if (node->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(m_doc->doc, node);
    return XmlNode(m_doc, node);
}

XmlNode XmlNode::removeChild(const XmlNode& child)
{
    if (!m_node || !child.m_node)
        fail(E_POINTER, QStringLiteral("The node is not set."));
    // Only a direct child is accepted. An attribute's parent is its element, so attributes are
    // excluded by type.
    if (child.m_node->parent != m_node || child.m_node->type == XML_ATTRIBUTE_NODE)
        fail(E_INVALIDARG, QStringLiteral("The node to remove is not a child of this node."));
    xmlUnlinkNode(child.m_node);
    // The removed node is kept as a detached node and the same handle is returned, so it can be
    // appended elsewhere.
    m_doc->adoptDetached(child.m_node);
    return child;
}

} // namespace zrv
