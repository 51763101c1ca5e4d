/*
 * Turns XML nodes and node lists into automation objects with fixed dispatch ids. Each wrapper
 * stores its node or list and answers property reads and method calls from it. Navigation members
 * such as selectSingleNode, parentNode and childNodes wrap their results in turn, so a caller
 * walks the tree one object at a time.
 */
#include "XmlNodeObject.h"

#include "com/Variant.h"

namespace zrv {
namespace {

using NodeMember = DispatchMember<XmlNodeObject>;
using ListMember = DispatchMember<XmlNodeListObject>;
using Args = DispatchArguments;
constexpr std::uint16_t Function = Method | PropertyGet;

// Builds a read-only member with no arguments whose value is whatever read returns for the wrapped
// node.
template <class Read> NodeMember property(const char* name, DISPID id, Read read)
{
    return NodeMember{QString::fromLatin1(name), id, PropertyGet, 0,
                      [read](XmlNodeObject& o, Args&) { return QVariant(read(o.node())); }};
}

} // namespace

ComPtr<IDispatch> XmlNodeObject::wrap(const XmlNode& node)
{
    // A null node yields an empty pointer instead of an object, so navigating off the tree gives
    // the caller nothing.
    if (node.isNull())
        return {};
    return ComPtr<IDispatch>(create(node));
}

ComPtr<IDispatch> XmlNodeListObject::wrap(const XmlNodeList& nodes)
{
    // A list is always wrapped, even an empty one, so callers can still read its length.
    return ComPtr<IDispatch>(create(nodes));
}

const DispatchTable& XmlNodeObject::dispatchTable()
{
    // These numbers are the dispatch ids callers see, so renumbering an entry changes the
    // interface.
    static const DispatchTableOf<XmlNodeObject> table{
        property("nodeName", 1, [](const XmlNode& n) { return n.nodeName(); }),
        property("baseName", 2, [](const XmlNode& n) { return n.localName(); }),
        property("nodeType", 3, [](const XmlNode& n) { return static_cast<int>(n.nodeType()); }),
        property("text", 4, [](const XmlNode& n) { return n.text(); }),
        property("xml", 5, [](const XmlNode& n) { return n.xml(); }),
        NodeMember{QStringLiteral("getAttribute"), 6, Function, 1,
                   [](XmlNodeObject& o, Args& a) {
                       const QString name = a.string(0);
                       // Empty for an absent attribute, so that callers can tell it from "".
                       return o.node().hasAttribute(name) ? QVariant(o.node().attribute(name))
                                                          : QVariant();
                   }},
        NodeMember{QStringLiteral("selectSingleNode"), 7, Function, 1,
                   [](XmlNodeObject& o, Args& a) {
                       return fromDispatch(wrap(o.node().selectSingleNode(a.string(0))));
                   }},
        NodeMember{QStringLiteral("selectNodes"), 8, Function, 1,
                   [](XmlNodeObject& o, Args& a) {
                       return fromDispatch(
                           XmlNodeListObject::wrap(o.node().selectNodes(a.string(0))));
                   }},
        NodeMember{
            QStringLiteral("parentNode"), 9, PropertyGet, 0,
            [](XmlNodeObject& o, Args&) { return fromDispatch(wrap(o.node().parentNode())); }},
        NodeMember{QStringLiteral("childNodes"), 10, PropertyGet, 0,
                   [](XmlNodeObject& o, Args&) {
                       return fromDispatch(XmlNodeListObject::wrap(o.node().childNodes()));
                   }},
    };
    return table;
}

const DispatchTable& XmlNodeListObject::dispatchTable()
{
    static const DispatchTableOf<XmlNodeListObject> table{
        ListMember{QStringLiteral("item"), DISPID_VALUE, Function, 1,
                   [](XmlNodeListObject& o, Args& a) {
                       // DISPID_VALUE makes item the default member. The index is checked against
                       // both ends: with three nodes, item(2) wraps the third node, while item(3)
                       // or item(-1) gives a null object.
                       const int index = a.value<int>(0);
                       if (index < 0 || index >= o.m_nodes.size())
                           return fromDispatch(nullptr);
                       return fromDispatch(XmlNodeObject::wrap(o.m_nodes.at(index)));
                   }},
        ListMember{QStringLiteral("length"), 1, PropertyGet, 0,
                   [](XmlNodeListObject& o, Args&) {
                       // The list size is narrowed to int so it fits the variant.
                       return QVariant(static_cast<int>(o.m_nodes.size()));
                   }},
    };
    return table;
}

} // namespace zrv
