#pragma once

// Internal to the XML document: the one place that turns bytes into a libxml2 tree.

#include "xml/XmlDocument.h"

#include <libxml/tree.h>

namespace zrv::detail {

// Parses without DTD loading, external entities or network access, and refuses a
// document whose entity references would expand to far more text than it holds.
// Returns null and fills error on failure. url only names the document in errors.
xmlDocPtr parseXml(const QByteArray& bytes, const QString& url, bool ignoreDeclaredEncoding,
                   bool keepBlankText, XmlParseError& error);

} // namespace zrv::detail
