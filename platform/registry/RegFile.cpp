/*
 * Reads and writes registry files in the registry editor's text format against a RegistryStore.
 * Export walks a key's tree once inside a store transaction, writing a bracketed header per key
 * and one line per value (quoted text, dword or wrapped hex), then encodes the text as UTF-8 or as
 * UTF-16LE with a byte order mark. Import decodes the bytes, and Reader turns every line into an
 * Operation carrying its line number before the store is touched. All operations are then applied
 * in one transaction, and the first status other than success raises RegFileError naming that
 * line.
 */
#include "registry/RegFile.h"

#include "com/ComError.h"
#include "machine/AnsiCodePage.h"
#include "machine/Machine.h"
#include "machine/WholeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <optional>
#include <variant>

namespace zrv {
namespace {

const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kEol = QStringLiteral("\r\n");
// The registry editor breaks hex data once a line reaches this many columns.
constexpr int kHexLineLimit = 77;

QString fileName(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

// ---------------------------------------------------------------- export

QString escaped(const QString& text)
{
    QString out = text;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    // Example: a"b\c becomes a\"b\\c.
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return out;
}

// Text the quoted form can carry without loss: one final zero, no other, no line break.
std::optional<QString> plainText(const RegValue& value)
{
    // REG_SZ data is UTF-16, so it needs an even size and at least one unit, the final zero.
    // Example: "ab" stored as 6 bytes reads as "ab\0" and is written "ab".
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0)
        return std::nullopt;
    QString text = value.characters();
    if (!text.endsWith(QChar(u'\0')))
        return std::nullopt;
    text.chop(1);
    if (text.contains(QChar(u'\0')) || text.contains(u'\r') || text.contains(u'\n'))
        return std::nullopt;
    return text;
}

QString hexData(const RegValue& value, qsizetype column)
{
    // The type is written in lowercase hex without padding, for example type 0xb as hex(b):.
    QString out = value.type == REG_BINARY ? QStringLiteral("hex:")
                                           : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    // The column counts the name part and the prefix, so the first line's width includes
    // "name"=hex:.
    column += out.size();
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        out += QStringLiteral("%1").arg(
            static_cast<uint>(static_cast<unsigned char>(value.data[i])), 2, 16, QChar(u'0'));
        if (i + 1 == value.data.size())
            break;
        out += u',';
        // Each byte but the last adds "xx," (three columns). Once the column reaches 77, the line
        // breaks after that comma and continues indented by two. With @= the column is 6+3n after
        // n bytes: 24 bytes fit the first line and 25 fit each following line.
        column += 3;
        if (column >= kHexLineLimit) {
            out += QStringLiteral("\\\r\n  ");
            column = 2;
        }
    }
    return out;
}

QString valueLine(const RegValue& value)
{
    const QString name = value.name.isEmpty() ? QStringLiteral("@=")
                                              : u'"' + escaped(value.name) + QStringLiteral("\"=");
    if (const std::optional<QString> text = plainText(value))
        return name + u'"' + escaped(*text) + u'"';
    // Only exactly four bytes are written as dword, as eight zero-padded hex digits; any other
    // size falls through to hex(4).
    if (value.type == REG_DWORD && value.data.size() == 4)
        return name + QStringLiteral("dword:%1").arg(value.number(), 8, 16, QChar(u'0'));
    return name + hexData(value, name.size());
}

// One visit of the tree: a deep key costs no more than a shallow one.
void exportBlock(RegistryStore& store, std::uint32_t root, const QString& path,
                 const QString& fullName, QString& out)
{
    store.visitTree(root, path, [&](const QStringList& names, const QList<RegValue>& values) {
        // Each visited key gets a header of fullName followed by its names joined with
        // backslashes, then its value lines and a blank line.
        out += u'[' + fullName;
        for (const QString& name : names)
            out += u'\\' + name;
        out += u']' + kEol;
        for (const RegValue& value : values)
            out += valueLine(value) + kEol;
        out += kEol;
    });
}

QByteArray encoded(const QString& text, RegFile::Encoding encoding)
{
    if (encoding == RegFile::Encoding::Utf8)
        return text.toUtf8();
    // The size is the byte order mark FF FE plus two bytes per UTF-16 unit.
    QByteArray bytes(2 + text.size() * 2, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    return bytes;
}

// ---------------------------------------------------------------- import

struct CreateKey
{
};
struct DeleteKey
{
};
struct SetValue
{
    RegValue value;
};
struct DeleteValue
{
    QString name;
};

using Action = std::variant<CreateKey, DeleteKey, SetValue, DeleteValue>;

struct Operation
{
    // The line is kept so that a failure found only when applying can still name where it came
    // from.
    int line;
    KeyPath key;
    Action action;
};

[[noreturn]] void failAt(int line, const QString& message)
{
    throw RegFileError(QStringLiteral("line %1: %2").arg(line).arg(message).toStdString());
}

// The file's text; REGEDIT4 files are ANSI, others UTF-16LE (with a byte order mark)
// or UTF-8.
QString decoded(const QByteArray& bytes)
{
    // A file with an odd byte count after FF FE has its last UTF-16 unit cut short.
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0)
            failAt(1, QStringLiteral("the UTF-16 text is cut short"));
        QString text((bytes.size() - 2) / 2, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(bytes.constData() + 2, text.size(), text.data());
        // A lone surrogate would not survive the store's text encoding as it was read.
        if (!QStringView(text).isValidUtf16())
            failAt(1, QStringLiteral("the UTF-16 text holds an unpaired surrogate"));
        return text;
    }
    // The REGEDIT4 header is only checked when there is no UTF-16 mark. A UTF-8 mark before
    // REGEDIT4 sends the file down the UTF-8 path.
    if (bytes.startsWith(kHeader4.toLatin1()))
        return ansi::toUnicode(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The UTF-8 mark is dropped before decoding, and hasError then catches any byte sequence that
    // is not valid UTF-8.
    QString text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (decoder.hasError())
        failAt(1, QStringLiteral("the file is neither UTF-16 nor UTF-8 text"));
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedLeft(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    return text;
}

QStringView trimmedRight(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Reads the lines of a .reg file into the operations they ask for.
class Reader
{
public:
    // The text is split on LF and a trailing CR is chopped, so CRLF and LF files read alike.
    explicit Reader(const QString& text) : m_lines(text.split(u'\n'))
    {
        for (QString& line : m_lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }

    QList<Operation> operations()
    {
        const QStringView header = trimmedRight(m_lines.value(0));
        if (header != kHeader5 && header != kHeader4)
            failAt(1, QStringLiteral("not a registry file (the first line must be \"%1\")")
                          .arg(kHeader5));
        m_ansiHex = header == kHeader4;
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            // m_startLine stays at the entry's first line while hexBytes advances m_index over
            // continuation lines, so errors name the line where the entry starts.
            m_startLine = m_index;
            const QStringView line = trimmedLeft(m_lines[m_index]);
            // A line is a comment only when ';' is its first character after leading blanks.
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'['))
                readKey(trimmedRight(line));
            else if (line.startsWith(u'"') || line.startsWith(u'@'))
                readValue(line);
            else
                fail(QStringLiteral("expected [key] or \"name\"=data"));
        }
        return m_operations;
    }

private:
    int lineNumber() const { return static_cast<int>(m_startLine + 1); }
    [[noreturn]] void fail(const QString& message) const { failAt(lineNumber(), message); }

    void readKey(QStringView line)
    {
        if (!line.endsWith(u']'))
            fail(QStringLiteral("the key name has no closing \"]\""));
        // The brackets are stripped here. A leading '-' turns the line into a deletion of the
        // whole tree.
        QStringView name = line.mid(1, line.size() - 2);
        const bool remove = name.startsWith(u'-');
        if (remove)
            name = name.mid(1);
        KeyPath key;
        if (!KeyPath::parse(name.toString(), key))
            fail(QStringLiteral("\"%1\" does not start with a root key").arg(name));
        // An empty path or a lone backslash names the root itself.
        if (remove && (key.path.isEmpty() || key.path == QStringLiteral("\\")))
            fail(QStringLiteral("a root key cannot be deleted"));
        // After [-KEY], value lines fail until the next [key] line.
        m_key = remove ? std::nullopt : std::optional<KeyPath>(key);
        m_operations.append(
            {lineNumber(), key, remove ? Action(DeleteKey{}) : Action(CreateKey{})});
    }

    // A quoted text with \\ and \" escapes, from just after its opening quote; at is
    // left after the closing quote.
    QString quoted(QStringView line, qsizetype& at) const
    {
        QString text;
        for (; at < line.size(); ++at) {
            const QChar c = line[at];
            if (c == u'"') {
                ++at;
                return text;
            }
            if (c == u'\\') {
                // A backslash may only escape a backslash or a quote: "C:\\x" gives C:\x, while
                // "a\n" fails.
                if (++at == line.size() || (line[at] != u'\\' && line[at] != u'"'))
                    fail(QStringLiteral("only \\\\ and \\\" may follow a backslash in quotes"));
            }
            text += line[at];
        }
        fail(QStringLiteral("the closing quote is missing"));
    }

    void readValue(QStringView line)
    {
        if (!m_key)
            fail(QStringLiteral("a value line needs a [key] line before it"));
        qsizetype at = 1;
        // For '@' the index 1 already lies past the name; for a quoted name it starts just inside
        // the opening quote.
        const QString name = line.front() == u'@' ? QString() : quoted(line, at);
        QStringView rest = trimmedLeft(line.mid(at));
        if (!rest.startsWith(u'='))
            fail(QStringLiteral("\"=\" must follow the value name"));
        rest = trimmedRight(trimmedLeft(rest.mid(1)));
        // The data part was trimmed, so "name"=  -  also deletes the value.
        if (rest == u"-") {
            m_operations.append({lineNumber(), *m_key, DeleteValue{name}});
            return;
        }
        m_operations.append({lineNumber(), *m_key, SetValue{data(name, rest)}});
    }

    RegValue data(const QString& name, QStringView text)
    {
        if (text.startsWith(u'"')) {
            qsizetype at = 1;
            const QString value = quoted(text, at);
            // Anything after the closing quote but blanks fails, including a trailing ';' comment.
            if (at != text.size())
                fail(QStringLiteral("unexpected text after the closing quote"));
            return RegValue::string(name, value);
        }
        if (text.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            const QStringView digits = text.mid(6);
            // One to eight digits always fit 32 bits. The sign checks are needed because toUInt
            // accepts a leading sign. Example: dword:ffffffff gives 4294967295.
            bool ok = digits.size() >= 1 && digits.size() <= 8;
            const std::uint32_t number = ok ? digits.toUInt(&ok, 16) : 0;
            if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
                fail(QStringLiteral("dword: takes one to eight hexadecimal digits"));
            return RegValue::dword(name, number);
        }
        if (text.startsWith(QStringLiteral("hex"), Qt::CaseInsensitive))
            return hexValue(name, text.mid(3));
        fail(QStringLiteral("unknown kind of value data \"%1\"").arg(text));
    }

    RegValue hexValue(const QString& name, QStringView text)
    {
        std::uint32_t type = REG_BINARY;
        if (text.startsWith(u'(')) {
            const qsizetype close = text.indexOf(u')');
            // The closing parenthesis must sit at index 2 to 9, so the type has one to eight hex
            // digits: hex(2) passes and hex() fails.
            bool ok = close > 1 && close <= 9;
            type = ok ? text.mid(1, close - 1).toUInt(&ok, 16) : 0;
            if (!ok)
                fail(QStringLiteral("hex(...) takes a hexadecimal type number"));
            text = text.mid(close + 1);
        }
        if (!text.startsWith(u':'))
            fail(QStringLiteral("\":\" must follow hex"));
        QByteArray bytes = hexBytes(text.mid(1));
        // In REGEDIT4 files the hex bytes of expand and multi strings are ANSI text. They are
        // converted to UTF-16, and the last two bytes of that form are chopped; the hex already
        // carries its own zeros.
        if (m_ansiHex && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
            bytes = RegValue::string({}, ansi::toUnicode(bytes)).data.chopped(2);
        return RegValue{name, type, bytes};
    }

    // Comma-separated bytes, continued on the next line after a final "\".
    QByteArray hexBytes(QStringView first)
    {
        QString list = first.toString();
        // A final backslash joins the next line, and the advanced m_index makes operations()
        // resume after the consumed lines.
        while (list.endsWith(u'\\')) {
            list.chop(1);
            if (++m_index == m_lines.size())
                fail(QStringLiteral("the hex data continues past the end of the file"));
            list += trimmedRight(trimmedLeft(m_lines[m_index]));
        }
        // Blanks are removed everywhere, so "0 1" reads as one byte 01. One trailing comma is
        // allowed, and empty data gives zero bytes.
        list.remove(u' ').remove(u'\t');
        if (list.endsWith(u','))
            list.chop(1);
        QByteArray bytes;
        if (list.isEmpty())
            return bytes;
        for (const QString& item : list.split(u',')) {
            bool ok = item.size() >= 1 && item.size() <= 2;
            const uint byte = ok ? item.toUInt(&ok, 16) : 0;
            if (!ok || item.startsWith(u'+') || item.startsWith(u'-'))
                fail(QStringLiteral("\"%1\" is not a hexadecimal byte").arg(item));
            bytes += static_cast<char>(byte);
        }
        return bytes;
    }

    QStringList m_lines;
    qsizetype m_index = 0;
    qsizetype m_startLine = 0;
    bool m_ansiHex = false;
    std::optional<KeyPath> m_key; // the key the value lines go to; none after [-KEY]
    QList<Operation> m_operations;
};

long apply(RegistryStore& store, const Operation& operation)
{
    const KeyPath& key = operation.key;
    if (std::holds_alternative<CreateKey>(operation.action))
        return store.createKey(key.root, key.path);
    if (std::holds_alternative<DeleteKey>(operation.action)) {
        const long status = store.deleteTree(key.root, key.path);
        // A missing key counts as deleted, so a file with deletions can be imported again without
        // failing.
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    if (const auto* set = std::get_if<SetValue>(&operation.action))
        return store.setValue(key.root, key.path, set->value);
    const long status =
        store.deleteValue(key.root, key.path, std::get<DeleteValue>(operation.action).name);
    // Deleting a value that is already gone also counts as success.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

QString statusText(long status)
{
    switch (status) {
    case ERROR_BAD_PATHNAME:
        return QStringLiteral("the key name is not a valid path");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("access is denied");
    case ERROR_INVALID_PARAMETER:
        return QStringLiteral("the name is too long or too deep (%1)").arg(RegistryLimits::text());
    default:
        return QStringLiteral("the registry refused it (status %1)").arg(status);
    }
}

} // namespace

QByteArray RegFile::exportKey(RegistryStore& store, const KeyPath& key, Encoding encoding)
{
    QString text = kHeader5 + kEol + kEol;
    store.transaction([&] {
        // The existence check and the tree walk run in the same transaction.
        if (store.openKey(key.root, key.path) != ERROR_SUCCESS)
            throw RegFileError(
                QStringLiteral("the key %1 does not exist").arg(key.fullName()).toStdString());
        // A trailing backslash is trimmed so that visitTree gets no empty last component.
        QString path = key.path;
        if (path.endsWith(u'\\'))
            path.chop(1);
        exportBlock(store, key.root, path, key.fullName(), text);
    });
    return encoded(text, encoding);
}

void RegFile::exportKey(RegistryStore& store, const KeyPath& key, const std::filesystem::path& file,
                        Encoding encoding)
{
    // The text is built before the target is checked, so a missing key is reported ahead of any
    // file problem.
    const QByteArray bytes = exportKey(store, key, encoding);
    try {
        Machine::requireWritableOnCurrent(file);
    } catch (const ComError& error) {
        // The ComError is rethrown as RegFileError, so callers of exportKey need to catch only
        // that type.
        throw RegFileError(error.description().toStdString());
    }
    if (const QString reason = writeWholeFile(file, bytes); !reason.isEmpty())
        throw RegFileError(
            QStringLiteral("cannot write %1: %2").arg(fileName(file), reason).toStdString());
}

void RegFile::importData(RegistryStore& store, const QByteArray& bytes)
{
    // The whole file is parsed first, so a syntax error throws before the store is touched.
    const QList<Operation> operations = Reader(decoded(bytes)).operations();
    store.transaction([&] {
        for (const Operation& operation : operations) {
            // A nonzero status throws out of the transaction callback, naming the operation's
            // line.
            if (const long status = apply(store, operation))
                failAt(operation.line, statusText(status));
        }
    });
}

void RegFile::importFile(RegistryStore& store, const std::filesystem::path& file)
{
    QFile in(fileName(file));
    if (!in.open(QIODevice::ReadOnly))
        throw RegFileError(QStringLiteral("cannot read %1: %2")
                               .arg(fileName(file), in.errorString())
                               .toStdString());
    try {
        importData(store, in.readAll());
    } catch (const RegFileError& error) {
        // The file's name is prefixed to the line-numbered message.
        throw RegFileError(QStringLiteral("%1: %2")
                               .arg(fileName(file), QString::fromStdString(error.what()))
                               .toStdString());
    }
}

} // namespace zrv
