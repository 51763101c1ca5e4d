#pragma once

// A disk of its own for a test: a small memory file system, mounted on a temporary
// folder while the object lives (the tests run as root; mounted() tells whether it could).

#include <QString>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace zrv::test {

class SmallDisk
{
public:
    explicit SmallDisk(qint64 kib) : m_path(m_dir.path().toStdString())
    {
        const std::string options = "size=" + std::to_string(kib) + "k";
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& path() const { return m_path; }
    QString machine() const { return QString::fromStdString(m_path) + QStringLiteral("/machine"); }
    qint64 usedKib() const
    {
        struct statvfs disk
        {
        };
        ::statvfs(m_path.c_str(), &disk);
        return qint64(disk.f_blocks - disk.f_bfree) * qint64(disk.f_frsize) / 1024;
    }
    // Takes the disk's last free block with the file "fill".
    void fill() const
    {
        std::ofstream file(m_path + "/fill", std::ios::binary);
        const std::string block(4096, 'f');
        while (file.write(block.data(), std::streamsize(block.size())) && file.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    bool m_mounted = false;
};

} // namespace zrv::test
