// The decoding of dictionary texts and their lookup by key. The input is lines of
// key=text (UTF-8); the whole input is also decoded as one text. A lookup must answer
// the decoded text of the first entry of its key, letter case ignored, or fail as
// decoding that text fails.

#include "DictionaryIndex.h"
#include "EntityDecoding.h"
#include "FuzzCheck.h"
#include "com/ComError.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

using namespace zrv;

namespace {

// The decoded text, or nothing when decoding fails.
template <typename Decode> std::optional<QString> decodedOrNothing(Decode decode)
{
    try {
        return decode();
    } catch (const ComError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    decodedOrNothing([&] { return decodeDictionaryText(input); });

    QList<std::pair<QString, QString>> entries;
    for (const QString& line : input.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        entries.append(equals < 0 ? std::pair(line, QString())
                                  : std::pair(line.left(equals), line.mid(equals + 1)));
    }
    DictionaryIndex index;
    QHash<QString, QString> first; // lower-cased key -> text of its first entry
    for (const auto& [key, text] : entries) {
        index.add(key, text);
        if (!first.contains(key.toLower()))
            first.insert(key.toLower(), text);
    }
    fuzz::require(index.size() == first.size(), "one entry per key");
    for (const auto& entry : entries) {
        const QString& key = entry.first;
        fuzz::require(decodedOrNothing([&] { return index.word(key); }) == decodedOrNothing([&] {
                          return decodeDictionaryText(first.value(key.toLower()));
                      }),
                      "a lookup answers the decoded text of the key's first entry");
    }
    return 0;
}
