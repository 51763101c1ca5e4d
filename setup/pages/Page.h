#pragma once

#include <QSize>
#include <QWidget>

namespace zrv::setup {

// A page of the wizard: a fixed top-level window named after its form, sized from the
// design's twips, centred, without minimise and maximise. The user's close box ends
// the program; a close by the page flow goes on.
class Page : public QWidget
{
    Q_OBJECT

public:
    Page(const QString& formName, QSize twips);

    // The page's width in the design's twips.
    int twipsWidth() const { return m_twips.width(); }
    int twipsHeight() const { return m_twips.height(); }

protected:
    // While set, the user's close box does nothing: a step is under way that must not
    // be cut short. A close by the page flow still goes on.
    void setCloseBoxIgnored(bool ignored) { m_closeBoxIgnored = ignored; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class PageFlow;

    QSize m_twips;
    bool m_closingByFlow = false;
    bool m_closeBoxIgnored = false;
};

} // namespace zrv::setup
