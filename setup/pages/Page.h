#pragma once

#include <QSize>
#include <QWidget>

namespace zrv::setup {

class PageFlow;
class Wizard;
struct WizardLanguage;

// A page of the wizard: a fixed top-level window named after its form, sized from the
// design's twips, centred, without minimise and maximise. The user's close box ends
// the program; a close by the page flow goes on.
class Page : public QWidget
{
    Q_OBJECT

public:
    Page(Wizard& wizard, const QString& formName, QSize twips);

    // The page's load steps, run by the flow once the page is built: what the page does
    // before it is first shown, which may end the program.
    virtual void load() {}

    // The page's width in the design's twips.
    int twipsWidth() const { return m_twips.width(); }
    int twipsHeight() const { return m_twips.height(); }

protected:
    PageFlow& m_flow;
    // The dictionary that the page's texts come from.
    const WizardLanguage& m_words;

    // Asked when the user's close box is not held by a wait on the network: true lets it
    // end the program. A page whose step is under way answers false and sees to the end
    // itself. A close by the page flow does not ask.
    virtual bool closeBoxEndsProgram() { return true; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class PageFlow;

    QSize m_twips;
    bool m_closingByFlow = false;
};

} // namespace zrv::setup
