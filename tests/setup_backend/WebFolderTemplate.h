#pragma once

#include <QByteArray>
#include <QList>

namespace zrv::test {

// The fixed bytes of the 407-byte web folder link template, by offset; every other
// byte of the template is zero.
struct TemplateBytes
{
    int offset;
    QByteArray content;
};

inline const QList<TemplateBytes>& webFolderTemplateBytes()
{
    static const QList<TemplateBytes> bytes = {
        {0, QByteArray::fromHex("4C000000")},
        {4, QByteArray::fromHex("0114020000000000C000000000000046")},
        {20, QByteArray::fromHex("41000000")},
        {60, QByteArray::fromHex("01000000")},
        {76, QByteArray::fromHex("2201")},
        {78, QByteArray::fromHex("14001F0FE04FD020EA3A6910A2D808002B30309D")},
        {98, QByteArray::fromHex("14002E0000DFEABD65C2D011BCED00A0C90AB50F")},
        {118, QByteArray::fromHex("F8004C5000014257")},
        {142, QByteArray::fromHex("10")},
        {146, QByteArray::fromHex("15")},
        {192, QByteArray::fromHex("280068007400740070003A")},
        {270, QByteArray::fromHex("02")},
        {366, QByteArray::fromHex("0000")},
        {368, QByteArray::fromHex("25")},
        {406, QByteArray::fromHex("0F")},
    };
    return bytes;
}

} // namespace zrv::test
