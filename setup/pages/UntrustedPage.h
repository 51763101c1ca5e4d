#pragma once

#include <QString>

namespace zrv::setup {

class PageFlow;

// A page of the service whose certificate the machine does not trust: the user is told
// why, and the program ends as failed, before anything is typed into the page.
void endOnUntrustedPage(PageFlow& flow, const QString& form, const QString& reason);

} // namespace zrv::setup
