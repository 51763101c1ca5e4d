#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace zrv {

// The entries of a loaded dictionary by key, letter case ignored (both sides lower-cased
// as the platform does), the first entry in document order winning. Texts are decoded
// on first lookup and kept decoded. Lookups of ASCII keys allocate nothing.
class DictionaryIndex
{
public:
    // Adds an entry unless an earlier one holds the same key.
    void add(const QString& key, const QString& text);
    // The decoded text of key, empty when no entry holds it. Throws ComError when
    // the entry's text holds a bad character reference.
    QString word(QStringView key) const;
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Entry
    {
        QString key; // lower-cased
        QString text;
        mutable std::optional<QString> decoded;
    };
    // A probe reads the entry only when the tag, the top half of the key's hash, agrees.
    struct Slot
    {
        std::uint32_t tag = 0;
        int entry = -1; // -1 for a free slot
    };

    const Entry* find(QStringView key) const;
    // The slot that holds the entry of a lower-cased key, or the free slot for it.
    std::size_t slotOf(QStringView lowerKey, std::uint64_t hash) const;
    void grow();

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots; // open addressing over m_entries
};

} // namespace zrv
