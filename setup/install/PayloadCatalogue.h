#pragma once

#include "install/PayloadPlacement.h"

#include <QList>
#include <span>

namespace zrv::setup {

// The payloads the language page drops into the system folder, in order: the XML
// parser, its resources and the dictionary service.
std::span<const Payload> languagePagePayloads();

// The payloads of the install sequence, in order.
std::span<const Payload> installSequencePayloads();

// Drops the language page's payloads into the system folder and starts their
// registrations (two blanks after "/s", as that page writes them); returns the
// registrations' process ids, for a caller that waits before creating the service.
QList<qint64> dropLanguageComponents();

} // namespace zrv::setup
