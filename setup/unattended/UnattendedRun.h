#pragma once

#include "pages/PageFlow.h"
#include "ui/MessageBox.h"
#include "unattended/AnswerFile.h"
#include "widgets/FolderChooser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace zrv::setup {

class Page;

// Drives the wizard's own pages from an answer file, through their real controls, as a
// person would click and type: each page as it shows, message boxes by their ids, the
// folder chooser with the answer's folder. It stops the program when a page does not
// move on, a box has no answer, or nothing happens for minutes, and says why. Asked to,
// it clicks the install page's Cancel where the run starts fetching the release's files.
class UnattendedRun : public QObject
{
    Q_OBJECT

public:
    UnattendedRun(AnswerFile answers, PageFlow& flow);

    // The program's exit status for the flow's, with the reason on standard error when
    // the run did not end on the success page.
    int exitStatus(int flowStatus) const;
    const MessageBoxRecorder& messages() const { return m_boxes; }

private:
    void tick();
    void actOn(Page& page);
    bool actOnce(Page& page);
    void registrationStep(Page& page);
    void installOptions(Page& page);
    void cancelInstall(Page& page);
    void successChoices(Page& page);
    void stop(const QString& reason);
    void log(const QString& what) const;

    AnswerFile m_answers;
    PageFlow& m_flow;
    MessageBoxRecorder m_boxes;
    FolderChooserRecorder m_folders;
    QTimer m_timer;
    QPointer<Page> m_current;
    bool m_acted = false;
    bool m_busy = false;
    QString m_stepKey;
    int m_steps = 0;
    QElapsedTimer m_sinceChange;
    QString m_failure;
};

} // namespace zrv::setup
