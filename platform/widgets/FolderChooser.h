#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zrv {

// The folder-selection dialog over the machine's drive. Returns the chosen folder as
// a Windows path ("C:\" for the drive, "C:\Program Files\zorva" for a folder below
// it), or the empty text when the user cancels or picks a folder off the machine.
// With a recorder installed the recorder answers; with no display the dialog is
// cancelled at once (and says so on stderr), so that nothing waits for a user.
QString browseForFolder(QWidget* owner, const QString& title);

// The dialog itself, shown whatever the display and the recorder.
QString showFolderDialog(QWidget* owner, const QString& title);

// One request as it was answered.
struct FolderRequest
{
    QString title;
    QString answer; // the Windows path returned, empty for cancel
};

// Answers every folder request from a queue and records it; for tests and unattended
// runs. An answer is a Windows path, taken as the folder the user chose, or
// "cancel"; once the queue is empty every request is cancelled. One recorder at a
// time, for its lifetime.
class FolderChooserRecorder
{
public:
    FolderChooserRecorder();
    ~FolderChooserRecorder();
    FolderChooserRecorder(const FolderChooserRecorder&) = delete;
    FolderChooserRecorder& operator=(const FolderChooserRecorder&) = delete;

    void queueAnswer(const QString& windowsPathOrCancel);
    const QList<FolderRequest>& requests() const { return m_requests; }

    QString answer(const QString& title);

private:
    QList<QString> m_answers;
    QList<FolderRequest> m_requests;
};

} // namespace zrv
