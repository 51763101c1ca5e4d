/*
 * Implements XmlDocument over libxml2. m_data holds the libxml2 document and the nodes it owns
 * outside its tree, and every XmlNode handed out shares it, so old nodes outlive a reload. Both
 * loads end in parse, which always installs a fresh data object holding either the parsed tree or
 * an empty document. Errors are thrown as ComError with E_ codes, and the three setters accept
 * only false.
 */
#include "xml/XmlDocument.h"

#include "com/ComError.h"
#include "com/ComTypes.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"
#include "xml/XmlDocumentData.h"
#include "xml/XmlParser.h"

#include <QFile>
#include <libxml/parser.h>

namespace zrv {
namespace {

const QString kSource = QStringLiteral("XmlDocument");

[[noreturn]] void fail(HRESULT number, const QString& description)
{
    throw ComError(number, kSource, description);
}

void refuse(bool on, const char* what)
{
    if (on)
        fail(E_INVALIDARG, QStringLiteral("%1 is not supported.").arg(QLatin1String(what)));
}

std::shared_ptr<detail::XmlDocumentData> wrap(xmlDocPtr doc)
{
    detail::initLibxml();
    // A null doc, as after a failed parse, becomes a new empty version 1.0 document.
    return std::make_shared<detail::XmlDocumentData>(
        doc ? doc : xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
}

QString displayName(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

} // namespace

XmlDocument::XmlDocument() : m_data(wrap(nullptr)) {}

XmlDocument::~XmlDocument() = default;

void XmlDocument::setAsync(bool on)
{
    refuse(on, "Asynchronous loading");
}

void XmlDocument::setValidateOnParse(bool on)
{
    refuse(on, "Validation");
}

void XmlDocument::setResolveExternals(bool on)
{
    refuse(on, "Resolving external references");
}

bool XmlDocument::loadXML(const QString& text)
{
    return parse(text.toUtf8(), QStringLiteral("text"), true);
}

bool XmlDocument::load(const std::filesystem::path& file)
{
    QFile input(displayName(file));
    if (!input.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened empties the document just like a parse failure. It records
        // libxml2's I/O load error code and leaves line and column at zero.
        m_data = wrap(nullptr);
        m_parseError = {
            XML_IO_LOAD_ERROR,
            QStringLiteral("Cannot read %1: %2").arg(displayName(file), input.errorString()), 0, 0};
        return false;
    }
    return parse(input.readAll(), displayName(file), false);
}

bool XmlDocument::parse(const QByteArray& bytes, const QString& url, bool ignoreDeclaredEncoding)
{
    xmlDocPtr doc =
        detail::parseXml(bytes, url, ignoreDeclaredEncoding, m_preserveWhiteSpace, m_parseError);
    // m_data is replaced even on failure. parseXml has already filled m_parseError, and the old
    // tree lives on only while nodes still share it.
    m_data = wrap(doc);
    return doc != nullptr;
}

XmlNode XmlDocument::documentNode() const
{
    return XmlNode(m_data, reinterpret_cast<xmlNodePtr>(m_data->doc));
}

XmlNode XmlDocument::documentElement() const
{
    return XmlNode(m_data, xmlDocGetRootElement(m_data->doc));
}

XmlNode XmlDocument::selectSingleNode(const QString& xpath) const
{
    return documentNode().selectSingleNode(xpath);
}

XmlNodeList XmlDocument::selectNodes(const QString& xpath) const
{
    return documentNode().selectNodes(xpath);
}

XmlNode XmlDocument::createElement(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The name is checked as a qualified name before any node exists, so an invalid name throws
    // with nothing created.
    if (xmlValidateQName(detail::xmlText(utf8), 0) != 0)
        fail(E_INVALIDARG, QStringLiteral("'%1' is not a valid name.").arg(name));
    xmlNodePtr node = xmlNewDocNode(m_data->doc, nullptr, detail::xmlText(utf8), nullptr);
    if (!node)
        fail(E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    // The new element is not in the tree, so it is recorded to be freed with the document unless
    // appendChild links it in later.
    m_data->adoptDetached(node);
    return XmlNode(m_data, node);
}

XmlNode XmlDocument::importNode(const XmlNode& node, bool deep)
{
    if (node.isNull())
        fail(E_POINTER, QStringLiteral("The node is not set."));
    if (node.nodeType() == XmlNodeType::Document)
        fail(E_FAIL, QStringLiteral("A document cannot be imported."));
    // The copy is made directly in this document, so this document owns it whichever document the
    // source came from.
    xmlNodePtr copy = xmlDocCopyNode(node.m_node, m_data->doc, deep ? 1 : 0);
    if (!copy)
        fail(E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    m_data->adoptDetached(copy);
    return XmlNode(m_data, copy);
}

QString XmlDocument::xml() const
{
    return documentNode().xml();
}

void XmlDocument::save(const std::filesystem::path& file) const
{
    xmlChar* bytes = nullptr;
    int size = 0;
    // Encoded as the document declares (nullptr: its own encoding, else UTF-8).
    xmlDocDumpFormatMemoryEnc(m_data->doc, &bytes, &size, nullptr, 0);
    // A null buffer means serializing failed, so nothing has been written yet.
    if (!bytes)
        fail(E_FAIL, QStringLiteral("The document cannot be written in its encoding."));
    const QByteArray content(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);

    // The writable check and the write come only after serializing succeeds, so a document that
    // cannot be encoded never touches the file.
    Machine::requireWritableOnCurrent(file);
    if (const QString reason = writeDriveFile(file, content); !reason.isEmpty())
        fail(E_FAIL, QStringLiteral("Cannot save %1: %2").arg(displayName(file), reason));
}

} // namespace zrv
