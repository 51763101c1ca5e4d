/*
 * Answers folder requests in a fixed order: an installed recorder replies from its queue, a
 * process with no display cancels and notes it on stderr, and otherwise a Qt dialog opens on the
 * machine's drive. Both the dialog and the recorder turn the pick into a Windows path through the
 * current Machine. Any exception from the machine gives the empty text, the same as a cancel. The
 * recorder is found through a file-local pointer that it sets itself.
 */
#include "FolderChooser.h"

#include "machine/Machine.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QUrl>
#include <cstdio>

namespace fs = std::filesystem;

namespace zrv {
namespace {

FolderChooserRecorder* g_recorder = nullptr;

QString hostText(const fs::path& path)
{
    return QFile::decodeName(path.c_str());
}

// The Windows path of a folder on the machine, as the dialog would give it back.
QString chosenFolder(const QString& windowsPath)
{
    try {
        Machine& machine = Machine::current();
        // The given path is mapped onto the machine and then read back as a Windows path, so the
        // recorder returns it in the same form as the dialog.
        return machine.windowsPath(machine.mapPath(windowsPath));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

QString browseForFolder(QWidget* owner, const QString& title)
{
    if (g_recorder)
        return g_recorder->answer(title);
    if (!hasDisplay()) {
        std::fprintf(stderr, "folder: %s: cancelled, no display\n", qUtf8Printable(title));
        return {};
    }
    return showFolderDialog(owner, title);
}

QString showFolderDialog(QWidget* owner, const QString& title)
{
    try {
        Machine& machine = Machine::current();
        std::error_code ec;
        // The link shows the drive as "C:" in the dialog; the folder itself if it is gone.
        const fs::path drive =
            fs::is_directory(machine.driveLink(), ec) ? machine.driveLink() : machine.driveC();
        QFileDialog dialog(owner, title, hostText(drive));
        dialog.setObjectName(QStringLiteral("folderChooser"));
        // The Qt dialog is used instead of the native one, and symlinks stay unresolved, so the
        // drive link is not swapped for its target in the chosen path.
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly |
                          QFileDialog::DontResolveSymlinks);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setSidebarUrls({QUrl::fromLocalFile(hostText(drive))});
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // The picked host path is encoded to bytes for std::filesystem, and the machine then gives
        // its Windows form.
        return machine.windowsPath(
            fs::path(QFile::encodeName(dialog.selectedFiles().first()).toStdString()));
    } catch (const std::exception&) {
        return {};
    }
}

FolderChooserRecorder::FolderChooserRecorder()
{
    g_recorder = this;
}

FolderChooserRecorder::~FolderChooserRecorder()
{
    // The pointer is cleared only while this is still the installed recorder, so a newer recorder
    // stays installed when an older one is destroyed.
    if (g_recorder == this)
        g_recorder = nullptr;
}

void FolderChooserRecorder::queueAnswer(const QString& windowsPathOrCancel)
{
    m_answers.append(windowsPathOrCancel);
}

QString FolderChooserRecorder::answer(const QString& title)
{
    // An empty queue answers "cancel". The word is matched without regard to case, so "Cancel"
    // cancels too.
    const QString given = m_answers.isEmpty() ? QStringLiteral("cancel") : m_answers.takeFirst();
    const QString folder = given.compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0
                               ? QString()
                               : chosenFolder(given);
    m_requests.append({title, folder});
    return folder;
}

} // namespace zrv
