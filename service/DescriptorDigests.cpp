#include "DescriptorDigests.h"

#include <QList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace zrv::service {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

QByteArray attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    QByteArray text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

QList<xmlNode*> elementChildren(xmlNode* parent)
{
    QList<xmlNode*> children;
    for (xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children.append(child);
    return children;
}

void digestEntry(xmlNode* entry, const DescriptorDigests::Digest& digest)
{
    const auto* sha256 = reinterpret_cast<const xmlChar*>("sha256");
    const QString url = QString::fromUtf8(attribute(entry, "location")) +
                        QString::fromUtf8(reinterpret_cast<const char*>(entry->name));
    const std::optional<QByteArray> hex = digest(url);
    if (!hex) {
        xmlUnsetProp(entry, sha256);
        return;
    }
    xmlSetProp(entry, sha256, reinterpret_cast<const xmlChar*>(hex->constData()));
}

// setup / language / release / section / entry, wherever "setup" lies.
void digestTree(xmlNode* node, const DescriptorDigests::Digest& digest)
{
    if (xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("setup")) != 0) {
        for (xmlNode* child : elementChildren(node))
            digestTree(child, digest);
        return;
    }
    for (xmlNode* language : elementChildren(node))
        for (xmlNode* release : elementChildren(language))
            for (xmlNode* section : elementChildren(release))
                for (xmlNode* entry : elementChildren(section))
                    digestEntry(entry, digest);
}

} // namespace

QByteArray DescriptorDigests::apply(const QByteArray& descriptor, const Digest& digest)
{
    Document document(xmlReadMemory(descriptor.constData(), int(descriptor.size()), "oi_setup.xml",
                                    nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                      xmlFreeDoc);
    if (!document)
        return descriptor;
    if (xmlNode* root = xmlDocGetRootElement(document.get()))
        digestTree(root, digest);
    xmlChar* text = nullptr;
    int size = 0;
    const char* encoding =
        document->encoding ? reinterpret_cast<const char*>(document->encoding) : "UTF-8";
    xmlDocDumpMemoryEnc(document.get(), &text, &size, encoding);
    QByteArray result(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return result;
}

} // namespace zrv::service
