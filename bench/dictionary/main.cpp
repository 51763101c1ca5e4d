// bench-dictionary: getWord on a 2,000-key dictionary against GNU gettext on the same
// texts (a catalogue made by msgfmt when the bench runs), in alternating passes over the
// keys. Last line: "ratio: X", the time of getWord over the time of dgettext.

#include "LanguageEngineInterface.h"
#include "LanguageEngineObject.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libintl.h>
#include <vector>

namespace {

// Each key also gets a "_missing" twin, so every pass over either list makes 2,000 lookups.
constexpr int KeyCount = 2000;
// The round loop runs Rounds + 1 times and drops the first round, so each median is taken over 200
// passes.
constexpr int Rounds = 200;
// This is the gettext domain and also the catalogue's file name, zrvbench.mo.
const char Domain[] = "zrvbench";

// One dictionary key, with its text in two forms: as stored in the XML file and as a lookup should
// return it.
struct Entry
{
    QString key;
    QString fileText; // as written in the dictionary
    QString text;     // what a lookup answers
};

// Every third entry (i = 0, 3, 6, …) stores entity-escaped text, and the check in main expects
// getWord to return it as accented text with a CRLF line break. In every other entry both forms
// are the same plain sentence.
std::vector<Entry> makeEntries()
{
    std::vector<Entry> entries;
    for (int i = 0; i < KeyCount; ++i) {
        // For i = 13 this gives "CdRelease_4_lblOption13". The i % 9 prefix repeats, but the
        // trailing index keeps every key unique.
        const QString key = QStringLiteral("CdRelease_%1_lblOption%2").arg(i % 9).arg(i);
        if (i % 3 == 0)
            entries.push_back(
                {key,
                 QStringLiteral(
                     "Caf&amp;amp;eacute; num&amp;amp;eacute;ro %1&amp;lt;br&amp;gt;suite")
                     .arg(i),
                 QStringLiteral("Café numéro %1\r\nsuite").arg(i)});
        else
            entries.push_back({key, QStringLiteral("Text number %1 of the setup wizard").arg(i),
                               QStringLiteral("Text number %1 of the setup wizard").arg(i)});
    }
    return entries;
}

// Backslashes are escaped first. Otherwise the backslashes added for quotes, CR and LF would be
// doubled again. For example, "numéro 3\r\nsuite" becomes a quoted string holding a literal
// backslash-r backslash-n.
QByteArray poQuoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\\", "\\\\").replace("\"", "\\\"").replace("\r", "\\r").replace("\n", "\\n");
    return '"' + bytes + '"';
}

// Returns true only when the file opens and every byte is written. Any earlier content is
// truncated.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Each key becomes an element name inside outlookIntegration. fileText is inserted unescaped, so
// the XML reader sees its entities exactly as written.
bool writeDictionary(const QString& folder, const std::vector<Entry>& entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionnary>"
                     "<setting><languages><french/></languages></setting><outlookIntegration>\n";
    for (const Entry& entry : entries)
        xml += "<" + entry.key.toUtf8() + ">" + entry.fileText.toUtf8() + "</" +
               entry.key.toUtf8() + ">\n";
    xml += "</outlookIntegration></Dictionnary>\n";
    return writeFile(folder + QStringLiteral("/outlookIntegration.xml"), xml);
}

// The same texts as a gettext catalogue of the current messages locale.
bool writeCatalogue(const QString& localeDir, const QString& locale,
                    const std::vector<Entry>& entries)
{
    // The header entry with an empty msgid declares UTF-8, so the accented texts reach dgettext as
    // UTF-8 bytes.
    QByteArray po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const Entry& entry : entries)
        po += "msgid " + poQuoted(entry.key) + "\nmsgstr " + poQuoted(entry.text) + "\n\n";
    // The locale folder is named after the string setlocale returned, so gettext finds the .mo
    // file under the locale it is actually using.
    const QString folder = localeDir + QLatin1Char('/') + locale + QStringLiteral("/LC_MESSAGES");
    if (!QDir().mkpath(folder) || !writeFile(localeDir + QStringLiteral("/bench.po"), po))
        return false;
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"),
                 {QStringLiteral("-o"),
                  folder + QLatin1Char('/') + QLatin1String(Domain) + QStringLiteral(".mo"),
                  localeDir + QStringLiteral("/bench.po")});
    // If msgfmt cannot start, is still running after 60 s, crashes or exits with a nonzero code,
    // the result is false.
    return msgfmt.waitForFinished(60000) && msgfmt.exitStatus() == QProcess::NormalExit &&
           msgfmt.exitCode() == 0;
}

// Nanoseconds per call of one pass of lookup over every key.
template <class Key>
double passNanoseconds(const std::vector<Key>& keys,
                       const std::function<std::size_t(const Key&)>& lookup)
{
    // Writing each result into a volatile stops the compiler from dropping lookups whose answers
    // are otherwise unused.
    volatile std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Key& key : keys)
        sink = sink + lookup(key);
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    // This is the average time per call over the pass, for example the total over 2,000 keys
    // divided by 2,000.
    return elapsed.count() / double(keys.size());
}

// Takes the vector by value because nth_element reorders it. With 200 values it returns the
// element at index 100, not the mean of the two middle values.
double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The passes take turns, so that both sides meet the same load of a shared machine; the
// median pass of each leaves out the passes another process interrupted.
template <class A, class B>
std::array<double, 4>
nanosecondsPerCall(const std::vector<A>& aKeys, const std::vector<A>& aMissing,
                   const std::function<std::size_t(const A&)>& a, const std::vector<B>& bKeys,
                   const std::vector<B>& bMissing, const std::function<std::size_t(const B&)>& b)
{
    // The indices are 0 for a on present keys, 1 for a on missing keys, 2 for b on present keys
    // and 3 for b on missing keys. The times array and the result use the same order.
    std::array<std::vector<double>, 4> passes;
    for (int round = 0; round <= Rounds; ++round) {
        const std::array<double, 4> times = {
            passNanoseconds(aKeys, a), passNanoseconds(aMissing, a), passNanoseconds(bKeys, b),
            passNanoseconds(bMissing, b)};
        if (round == 0)
            continue; // warms caches up
        for (std::size_t i = 0; i < times.size(); ++i)
            passes[i].push_back(times[i]);
    }
    // The order matches the structured binding in main.
    return {median(passes[0]), median(passes[1]), median(passes[2]), median(passes[3])};
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench-dictionary: %s\n", what);
    return 1;
}

} // namespace

int main()
{
    const std::vector<Entry> entries = makeEntries();
    // The temporary folder, holding the XML, the .po file and the catalogue, is removed when main
    // returns.
    QTemporaryDir dir;
    if (!dir.isValid() || !writeDictionary(dir.path(), entries))
        return fail("cannot write the dictionary");

    // GNU gettext lets LANGUAGE override the locale, so clearing it keeps lookups on the catalogue
    // written for C.UTF-8.
    unsetenv("LANGUAGE");
    const char* locale = std::setlocale(LC_ALL, "C.UTF-8");
    if (!locale)
        return fail("the C.UTF-8 locale is missing");
    const QString localeDir = dir.path() + QStringLiteral("/locale");
    if (!writeCatalogue(localeDir, QString::fromLatin1(locale), entries))
        return fail("msgfmt could not make the catalogue (is gettext installed?)");
    bindtextdomain(Domain, localeDir.toLocal8Bit().constData());
    // This makes dgettext return UTF-8 bytes, which QString::fromUtf8 decodes for the comparison
    // below.
    bind_textdomain_codeset(Domain, "UTF-8");

    auto engine = zrv::LanguageEngineObject::create();
    QString folder = dir.path() + QLatin1Char('/');
    if (zrv::FAILED(engine->initLanguageFromHD(&folder)))
        return fail("the engine could not load the dictionary");

    // The key lists and their UTF-8 copies are built before timing, so no conversion is counted. A
    // "_missing" key never matches, because every real key ends in a digit.
    std::vector<QString> present;
    std::vector<QString> missing;
    std::vector<QByteArray> presentBytes;
    std::vector<QByteArray> missingBytes;
    for (const Entry& entry : entries) {
        present.push_back(entry.key);
        missing.push_back(entry.key + QStringLiteral("_missing"));
        presentBytes.push_back(entry.key.toUtf8());
        missingBytes.push_back(missing.back().toUtf8());
    }

    // Both must answer the same before their times mean anything.
    for (const Entry& entry : entries) {
        // getWord takes non-const pointers, so the key is copied.
        QString key = entry.key;
        QString word;
        if (zrv::FAILED(engine->getWord(&key, &word)) || word != entry.text)
            return fail("getWord does not answer the dictionary's text");
        if (QString::fromUtf8(dgettext(Domain, entry.key.toUtf8().constData())) != entry.text)
            return fail("dgettext does not answer the catalogue's text");
    }

    // The copy of the key is part of every timed getWord call. The word length feeds the sink.
    const std::function<std::size_t(const QString&)> getWord = [&engine](const QString& key) {
        QString name = key;
        QString word;
        engine->getWord(&name, &word);
        return std::size_t(word.size());
    };
    const std::function<std::size_t(const QByteArray&)> gettext = [](const QByteArray& key) {
        // Takes the first byte of the answer. For a missing key, dgettext hands back the key
        // itself, so this is still a readable byte.
        return std::size_t(dgettext(Domain, key.constData())[0]);
    };
    const auto [ourPresent, ourMissing, theirPresent, theirMissing] =
        nanosecondsPerCall(present, missing, getWord, presentBytes, missingBytes, gettext);

    std::printf("dictionary: %d keys, median of %d passes\n", KeyCount, Rounds);
    std::printf("getWord present: %.1f ns\n", ourPresent);
    std::printf("getWord missing: %.1f ns\n", ourMissing);
    std::printf("dgettext present: %.1f ns\n", theirPresent);
    std::printf("dgettext missing: %.1f ns\n", theirMissing);
    // Present and missing times are summed on both sides, so both cases weigh the same. Above 1
    // means getWord is slower.
    std::printf("ratio: %.2f\n", (ourPresent + ourMissing) / (theirPresent + theirMissing));
    return 0;
}
