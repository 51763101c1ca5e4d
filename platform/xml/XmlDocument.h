#pragma once

#include "xml/XmlNode.h"

#include <QString>
#include <filesystem>
#include <memory>

namespace zrv {

struct XmlParseError
{
    int errorCode = 0; // 0 when the last load succeeded
    QString reason;
    int line = 0;
    int column = 0;
};

// The XML DOM document: loads synchronously, never validates, never loads a DTD,
// an external entity or anything from the network; an entity that would read a file
// or a URL gives no text. Names compare exactly. Starts empty.
class XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The DOM settings callers set. Only the safe values exist: asking for asynchronous
    // loading, validation or resolving of external references throws ComError.
    bool async() const { return false; }
    void setAsync(bool on);
    bool validateOnParse() const { return false; }
    void setValidateOnParse(bool on);
    bool resolveExternals() const { return false; }
    void setResolveExternals(bool on);
    // On by default; off drops the white-space-only text between elements.
    bool preserveWhiteSpace() const { return m_preserveWhiteSpace; }
    void setPreserveWhiteSpace(bool on) { m_preserveWhiteSpace = on; }

    // Replace the document. On failure the document is empty and parseError() tells
    // why. loadXML ignores the encoding of an XML declaration (the text is already
    // decoded); load() honours it.
    bool loadXML(const QString& text);
    bool load(const std::filesystem::path& file);
    const XmlParseError& parseError() const { return m_parseError; }

    XmlNode documentNode() const;    // the node of type Document
    XmlNode documentElement() const; // null when empty
    XmlNode selectSingleNode(const QString& xpath) const;
    XmlNodeList selectNodes(const QString& xpath) const;

    // New nodes of this document, not yet in its tree (append them somewhere).
    XmlNode createElement(const QString& name);
    // A copy of a node of any document, owned by this one and not yet in its tree.
    XmlNode importNode(const XmlNode& node, bool deep = true);

    // The whole document as markup.
    QString xml() const;
    // Writes the document in its declared encoding (UTF-8 when it declares none):
    // a temporary file beside the target, flushed and renamed into place. Throws
    // ComError when it cannot be written; the old file then stays as it was.
    void save(const std::filesystem::path& file) const;

private:
    bool parse(const QByteArray& bytes, const QString& url, bool ignoreDeclaredEncoding);

    std::shared_ptr<detail::XmlDocumentData> m_data;
    bool m_preserveWhiteSpace = true;
    XmlParseError m_parseError;
};

} // namespace zrv
