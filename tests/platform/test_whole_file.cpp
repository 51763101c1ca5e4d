#include "machine/WholeFile.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zrv;
using zrv::test::SmallDisk;

TEST(WholeFile, ADiskWithoutRoomKeepsWhatWasThereAndSaysWhy)
{
    const SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "no memory file system can be mounted here";
    const std::filesystem::path file = disk.path() + "/file.lnk";
    const QString folder = QString::fromStdString(disk.path());
    ASSERT_EQ(writeWholeFile(file, "earlier"), QString());
    disk.fill();

    // Content that the file's buffer holds until the end, and content beyond it.
    for (const qsizetype size : {qsizetype(300), qsizetype(135000)}) {
        SCOPED_TRACE(size);
        const QString reason = writeWholeFile(file, QByteArray(size, 'n'));
        EXPECT_TRUE(reason.contains(QLatin1String("No space left on device")))
            << reason.toStdString();
        QFile written(QString::fromStdString(file.string()));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("earlier"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("file.lnk"), QStringLiteral("fill")}));
    }
}
