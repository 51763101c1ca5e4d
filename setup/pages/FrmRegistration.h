#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The registration page: the service's sign-up pages in the browser, inside the
// wizard's own frame (Back, Next, Cancel, step counter, loading panel).
class FrmRegistration : public Page
{
    Q_OBJECT

public:
    FrmRegistration();

    // The registration type as decimal text ("1" to "4"), set by the offer page.
    void setTag(const QString& tag) { m_tag = tag; }
    QString tag() const { return m_tag; }
    // Starts the sign-up of the tag's registration type.
    void browse();

private:
    QString m_tag;
};

} // namespace zrv::setup
