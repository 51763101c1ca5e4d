/*
 * Keeps one instance of each page class in a map keyed by type, closes pages by the flow, and ends
 * the program once.
 */
#include "pages/PageFlow.h"

#include <QCoreApplication>

namespace zrv::setup {

void PageFlow::close(Page& page)
{
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->second == &page) {
            // The entry is erased first so that a later load<P>() builds a new instance; the loop
            // breaks because erasing invalidates the iterator.
            m_pages.erase(it);
            break;
        }
    }
    page.m_closingByFlow = true;
    page.close();
}

void PageFlow::endProgram(int status)
{
    // Only the first call counts, so the first status is the one kept.
    if (m_ended)
        return;
    m_ended = true;
    m_status = status;
    // A copy is iterated and the map is cleared first; pages that are already deleted show up as
    // null QPointers.
    const auto pages = m_pages;
    m_pages.clear();
    for (const auto& [type, page] : pages) {
        if (page) {
            page->m_closingByFlow = true;
            page->close();
        }
    }
    if (m_endHandler)
        m_endHandler(status);
    QCoreApplication::exit(status);
}

void PageFlow::reset()
{
    endProgram(Finished);
    m_ended = false;
    m_status = Finished;
}

} // namespace zrv::setup
