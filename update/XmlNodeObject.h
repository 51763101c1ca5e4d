#pragma once

#include "com/DispatchImpl.h"
#include "xml/XmlNode.h"

namespace zrv {

// A node of a descriptor handed to automation callers: nodeName, baseName, nodeType,
// text, xml, getAttribute(name), selectSingleNode(path), selectNodes(path),
// parentNode, childNodes. The object keeps its document alive.
class XmlNodeObject final : public DispatchImpl<XmlNodeObject>
{
public:
    explicit XmlNodeObject(XmlNode node) : m_node(std::move(node)) {}

    static const DispatchTable& dispatchTable();
    // Nothing for a null node.
    static ComPtr<IDispatch> wrap(const XmlNode& node);

    const XmlNode& node() const { return m_node; }

private:
    XmlNode m_node;
};

// A list of nodes for automation callers: length, item(index) (zero-based, the
// default member; Nothing beyond the end).
class XmlNodeListObject final : public DispatchImpl<XmlNodeListObject>
{
public:
    explicit XmlNodeListObject(XmlNodeList nodes) : m_nodes(std::move(nodes)) {}

    static const DispatchTable& dispatchTable();
    static ComPtr<IDispatch> wrap(const XmlNodeList& nodes);

    const XmlNodeList& nodes() const { return m_nodes; }

private:
    XmlNodeList m_nodes;
};

} // namespace zrv
