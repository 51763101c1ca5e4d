#pragma once

// Internal to the XML document and its nodes; clients include XmlDocument.h.

#include <QByteArray>
#include <QString>
#include <libxml/tree.h>
#include <unordered_set>

namespace zrv::detail {

// One libxml2 document and the nodes of it that are not in its tree (created,
// imported or removed), which die with it.
struct XmlDocumentData
{
    explicit XmlDocumentData(xmlDocPtr document);
    ~XmlDocumentData();
    XmlDocumentData(const XmlDocumentData&) = delete;
    XmlDocumentData& operator=(const XmlDocumentData&) = delete;

    void adoptDetached(xmlNodePtr node) { detached.insert(node); }

    xmlDocPtr doc;
    std::unordered_set<xmlNodePtr> detached;
};

inline QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Takes ownership of a string libxml2 allocated.
inline QString takeXml(xmlChar* text)
{
    QString result = fromXml(text);
    xmlFree(text);
    return result;
}

inline const xmlChar* xmlText(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

// xmlInitParser once per process, before any other libxml2 call.
void initLibxml();

} // namespace zrv::detail
