#pragma once

#include "pages/Page.h"

#include <QPointer>
#include <functional>
#include <map>
#include <typeindex>

namespace zrv::setup {

class Wizard;

// Loads, shows, reloads and closes the wizard's pages, one instance per page class,
// so that "hide, show the next page, close this one" reads in code as it is meant.
// A page loaded early and adapted is the very instance shown later.
class PageFlow
{
public:
    // Exit statuses of the program.
    enum Status { Finished = 0, Failed = 1, Cancelled = 2, AlreadyRunning = 3 };

    explicit PageFlow(Wizard& wizard) : m_wizard(wizard) {}
    PageFlow(const PageFlow&) = delete;
    PageFlow& operator=(const PageFlow&) = delete;

    // The page's instance, built for the wizard and hidden, its load steps run, when
    // there is none.
    template <class P> P& load()
    {
        if (auto* page = find<P>())
            return *page;
        auto* page = new P(m_wizard);
        m_pages[typeid(P)] = page;
        page->load();
        if (m_ended) // its load steps ended the program
            page->deleteLater();
        return *page;
    }
    // The page's instance, shown.
    template <class P> P& show()
    {
        P& page = load<P>();
        if (!m_ended)
            page.show();
        return page;
    }
    // A new instance in place of the old one, which is closed: its load steps run again.
    template <class P> P& reload()
    {
        if (auto* page = find<P>())
            close(*page);
        return load<P>();
    }
    // A page that is loaded afresh each time it is shown: a new instance, shown.
    template <class P> P& showAfresh()
    {
        reload<P>();
        return show<P>();
    }
    // The page's instance when it is loaded, else null.
    template <class P> P* find() const
    {
        const auto found = m_pages.find(typeid(P));
        return found == m_pages.end() ? nullptr : qobject_cast<P*>(found->second.data());
    }

    // Closes a page by the flow: the program goes on.
    void close(Page& page);
    // Ends the program at once: every page goes, then the end handler runs, else the
    // event loop (if running) returns the status. Code that calls it returns right after.
    void endProgram(int status);
    // What the program does at its end, once the pages have gone. The program's handler
    // settles the installation and leaves the process, so that nothing after a stop
    // runs; tests, which run many flows in one process, leave it unset.
    void setEndHandler(std::function<void(int status)> handler)
    {
        m_endHandler = std::move(handler);
    }
    bool ended() const { return m_ended; }
    int status() const { return m_status; }

    // Forgets every page and the end; for tests, which run many flows in one process.
    void reset();

private:
    Wizard& m_wizard;
    std::map<std::type_index, QPointer<Page>> m_pages;
    bool m_ended = false;
    int m_status = Finished;
    std::function<void(int)> m_endHandler;
};

} // namespace zrv::setup
