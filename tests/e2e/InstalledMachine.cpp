/*
 * Helpers that read an installation's results back from the current machine and from the service's
 * descriptor. Registry values are fetched through Machine::current() and rendered as text, and the
 * descriptor's XML is walked into a map from file name to sha256. A file's own hash is computed
 * for comparison with that map. The started.log file is split into tab-separated fields.
 */
#include "InstalledMachine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QXmlStreamReader>
#include <fstream>

namespace zrv::test {

std::optional<RegValue> registryValue(std::uint32_t root, const QString& key, const QString& name)
{
    RegValue value;
    // Any status other than ERROR_SUCCESS, not only a missing value, gives nullopt.
    if (Machine::current().registry().queryValue(root, key, name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

QString valueText(const RegValue& value)
{
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(value.data.constData());
        // Little-endian: for the bytes 01 02 00 00, the result is 1 | 2<<8 = 513. The top byte is
        // widened to quint32 first, so shifting it by 24 cannot overflow an int.
        return QString::number(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | quint32(bytes[3]) << 24);
    }
    // Any other type is read as UTF-16, so an odd final byte is dropped by the halving. The
    // trailing NULs of a stored string are chopped below.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(value.data.constData()),
                                      value.data.size() / 2);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QMap<QString, QString> descriptorFiles(const QByteArray& descriptor, const QString& language,
                                       const QString& type)
{
    QMap<QString, QString> files;
    QXmlStreamReader xml(descriptor);
    // Element names from the root down to the current element. A depth of 5 is
    // root/language/type/category/file, so path[4] is the file's element name; "languageFile"
    // entries are left out.
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (path.size() == 5 && path[1] == language && path[2] == type &&
                attributes.value(QLatin1String("destination")) == QLatin1String("[APP_PATH]") &&
                path[3] != QLatin1String("languageFile"))
                files.insert(path[4],
                             attributes.value(QLatin1String("sha256")).toString().toLower());
        } else if (xml.isEndElement()) {
            // Each end element pops the name its start pushed, keeping the depth right.
            path.removeLast();
        }
    }
    return files;
}

QString fileSha256(const std::filesystem::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&input);
    return QString::fromLatin1(hash.result().toHex());
}

QList<QStringList> startedPrograms(const Machine& machine)
{
    QList<QStringList> started;
    QFile log(QString::fromStdString(
        machine.mapPath(QStringLiteral("C:\\WINDOWS\\Temp\\started.log")).string()));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return started;
    // One program per non-empty line, with its fields split on tabs. A missing log gives an empty
    // list.
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts))
        started << line.split(u'\t');
    return started;
}

} // namespace zrv::test
