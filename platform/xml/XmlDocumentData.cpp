#include "xml/XmlDocumentData.h"

#include <vector>

namespace zrv::detail {

XmlDocumentData::XmlDocumentData(xmlDocPtr document) : doc(document) {}

XmlDocumentData::~XmlDocumentData()
{
    // A detached node that was put into some tree again dies with that tree; the
    // roots are picked before any is freed, since freeing one frees its descendants.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : detached) {
        if (!node->parent)
            roots.push_back(node);
    }
    for (xmlNodePtr node : roots)
        xmlFreeNode(node);
    xmlFreeDoc(doc);
}

} // namespace zrv::detail
