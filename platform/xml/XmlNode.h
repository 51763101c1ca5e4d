#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

struct _xmlNode;

namespace zrv {

class XmlNode;
using XmlNodeList = QList<XmlNode>;

// DOM node types, with the platform's values.
enum class XmlNodeType {
    Invalid = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

namespace detail {
struct XmlDocumentData;
}

// A node of an XmlDocument. A handle: copies refer to the same node, and every handle
// keeps its document alive, also after the XmlDocument loaded another one. A null
// handle (isNull()) answers empty values. Changes that break the tree's rules throw
// ComError.
class XmlNode
{
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return !isNull(); }
    bool operator==(const XmlNode& other) const { return m_node == other.m_node; }

    XmlNodeType nodeType() const;
    // Qualified name of elements and attributes ("a:entry"); "#text", "#comment",
    // "#cdata-section", "#document" for the others, the target of an instruction.
    QString nodeName() const;
    // The name without its prefix ("entry"), for elements and attributes.
    QString localName() const;
    QString namespaceURI() const;

    // The text of every descendant joined, white space as in the source; the value of
    // an attribute.
    QString text() const;
    // Replaces the children of an element (or an attribute's value) by this text.
    void setText(const QString& text);
    // The node serialized as markup; the document gives its top-level nodes.
    QString xml() const;

    // Attributes by qualified name.
    QString attribute(const QString& name) const; // empty when absent
    bool hasAttribute(const QString& name) const;
    QList<std::pair<QString, QString>> attributes() const; // in document order
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    XmlNode parentNode() const;
    XmlNodeList childNodes() const;    // every child
    XmlNodeList childElements() const; // element children only

    // XPath 1.0 relative to this node; results in document order. An invalid
    // expression throws ComError.
    XmlNode selectSingleNode(const QString& xpath) const;
    XmlNodeList selectNodes(const QString& xpath) const;

    // Appends child as the last child and returns it. A node of another document is
    // copied whole (the original stays where it is); a node of this document moves.
    XmlNode appendChild(const XmlNode& child);
    // Detaches child (which must be a child of this node) and returns it.
    XmlNode removeChild(const XmlNode& child);

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<detail::XmlDocumentData> doc, _xmlNode* node);
    void requireElement(const char* operation) const;

    std::shared_ptr<detail::XmlDocumentData> m_doc;
    _xmlNode* m_node = nullptr;
};

} // namespace zrv
