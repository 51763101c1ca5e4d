#pragma once

// Files of the host and rows of the payload catalogue, as the back end's tests read them.

#include "install/PayloadCatalogue.h"
#include "support/TestMachine.h"

#include <QFile>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zrv::test {

inline QByteArray readHost(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

inline void writeHost(const std::filesystem::path& file, const QByteArray& content)
{
    std::filesystem::create_directories(file.parent_path());
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(content), content.size());
}

// A library or program as this build made it.
inline QByteArray built(const char* name)
{
    return readHost(TestMachine::binaryDir() / name);
}

inline const setup::Payload& catalogueRow(const char* resource)
{
    for (const auto rows : {setup::languagePagePayloads(), setup::installSequencePayloads()})
        for (const setup::Payload& row : rows)
            if (std::strcmp(row.resource, resource) == 0)
                return row;
    throw std::logic_error(resource);
}

} // namespace zrv::test
