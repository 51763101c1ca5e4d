#include "DictionaryIndex.h"

#include "EntityDecoding.h"

#include <bit>
#include <cstring>

namespace zrv {
namespace {

constexpr int FreeSlot = -1;

// Keys are read four UTF-16 units at a time, a 64-bit word each.
constexpr qsizetype UnitsPerWord = 4;
constexpr std::uint64_t Lanes = 0x0001000100010001ull; // one in each unit of a word

// The word of text starting at unit first; units past the end read as zero.
std::uint64_t wordAt(QStringView text, qsizetype first)
{
    std::uint64_t word;
    if (text.size() - first >= UnitsPerWord) {
        std::memcpy(&word, text.utf16() + first, sizeof word);
        return word;
    }
    char16_t units[UnitsPerWord] = {};
    for (qsizetype i = 0; i < text.size() - first; ++i)
        units[i] = text.utf16()[first + i];
    std::memcpy(&word, units, sizeof word);
    return word;
}

// The hash of a key, folded in word by word.
class KeyHash
{
public:
    explicit KeyHash(qsizetype units) : m_hash(std::uint64_t(units)) {}
    void add(std::uint64_t word)
    {
        m_hash = (std::rotl(m_hash, 23) ^ word) * 0x9E3779B97F4A7C15ull;
    }
    // Every bit of every unit reaches the low bits (the slot) and the high ones (the tag).
    std::uint64_t value() const
    {
        std::uint64_t hash = m_hash;
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ull;
        return hash ^ (hash >> 33);
    }

private:
    std::uint64_t m_hash;
};

std::uint64_t hashOf(QStringView text)
{
    KeyHash hash(text.size());
    for (qsizetype i = 0; i < text.size(); i += UnitsPerWord)
        hash.add(wordAt(text, i));
    return hash.value();
}

// The key lower-cased, and its hash: in a buffer on the stack when it is ASCII and short
// enough, four units at a time in one pass; any other key goes through the full
// lower-casing of QString.
class LowerKey
{
public:
    explicit LowerKey(QStringView key)
    {
        if (key.size() <= Capacity && lowerAscii(key)) {
            m_view = QStringView(m_buffer, key.size());
        } else {
            m_owned = key.toString().toLower();
            m_view = m_owned;
            m_hash = hashOf(m_view);
        }
    }
    QStringView view() const { return m_view; }
    std::uint64_t hash() const { return m_hash; }

private:
    static constexpr qsizetype Capacity = 128;

    bool lowerAscii(QStringView key)
    {
        KeyHash hash(key.size());
        std::uint64_t all = 0; // every unit ORed in: ASCII leaves bits 7 to 15 clear
        const auto lowerWord = [&](qsizetype at, std::uint64_t word) {
            all |= word;
            // Bit 7 of an ASCII unit tells whether it lies in A..Z; shifted to bit 5 it
            // makes the letter small.
            const std::uint64_t fromA = word + (0x80 - u'A') * Lanes;
            const std::uint64_t pastZ = word + (0x80 - u'Z' - 1) * Lanes;
            const std::uint64_t lower = word | ((fromA & ~pastZ & 0x80 * Lanes) >> 2);
            std::memcpy(m_buffer + at, &lower, sizeof lower);
            hash.add(lower);
        };
        qsizetype at = 0;
        for (; at + UnitsPerWord <= key.size(); at += UnitsPerWord) {
            std::uint64_t word;
            std::memcpy(&word, key.utf16() + at, sizeof word);
            lowerWord(at, word);
        }
        if (at < key.size())
            lowerWord(at, wordAt(key, at));
        m_hash = hash.value();
        return (all & (0xFF80 * Lanes)) == 0;
    }

    char16_t m_buffer[Capacity];
    QString m_owned;
    QStringView m_view;
    std::uint64_t m_hash = 0;
};

} // namespace

void DictionaryIndex::add(const QString& key, const QString& text)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const QString lower = key.toLower();
    const std::uint64_t hash = hashOf(lower);
    const std::size_t slot = slotOf(lower, hash);
    if (m_slots[slot].entry != FreeSlot)
        return;
    m_slots[slot] = {std::uint32_t(hash >> 32), int(m_entries.size())};
    m_entries.push_back({lower, text, std::nullopt});
}

QString DictionaryIndex::word(QStringView key) const
{
    const Entry* entry = find(key);
    if (!entry)
        return {};
    if (!entry->decoded)
        entry->decoded = decodeDictionaryText(entry->text);
    return *entry->decoded;
}

const DictionaryIndex::Entry* DictionaryIndex::find(QStringView key) const
{
    if (m_slots.empty())
        return nullptr;
    const LowerKey lower(key);
    const int index = m_slots[slotOf(lower.view(), lower.hash())].entry;
    return index == FreeSlot ? nullptr : &m_entries[std::size_t(index)];
}

std::size_t DictionaryIndex::slotOf(QStringView lowerKey, std::uint64_t hash) const
{
    const std::uint32_t tag = std::uint32_t(hash >> 32);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& candidate = m_slots[slot];
        if (candidate.entry == FreeSlot ||
            (candidate.tag == tag && m_entries[std::size_t(candidate.entry)].key == lowerKey))
            return slot;
    }
}

void DictionaryIndex::grow()
{
    m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, Slot{});
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::uint64_t hash = hashOf(m_entries[i].key);
        m_slots[slotOf(m_entries[i].key, hash)] = {std::uint32_t(hash >> 32), int(i)};
    }
}

} // namespace zrv
