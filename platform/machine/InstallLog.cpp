#include "machine/InstallLog.h"

#include "machine/InstallJournal.h"

#include <QDateTime>
#include <stdexcept>

namespace zrv {

std::filesystem::path InstallLog::besideJournal(const InstallJournal& journal)
{
    return journal.file().parent_path() / "zorva-setup.log";
}

void InstallLog::open(const std::filesystem::path& file)
{
    m_file.close();
    m_file.setFileName(QString::fromStdString(file.string()));
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("cannot open the install log %1: %2")
                                     .arg(m_file.fileName(), m_file.errorString())
                                     .toStdString());
}

void InstallLog::write(const QString& line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz ")).toUtf8() +
        line.toUtf8() + '\n');
    m_file.flush();
}

} // namespace zrv
