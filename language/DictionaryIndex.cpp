#include "DictionaryIndex.h"

#include "EntityDecoding.h"

#include <cstdint>

namespace zrv {
namespace {

constexpr int FreeSlot = -1;

// FNV-1a over UTF-16 units.
std::size_t hashOf(QStringView text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return std::size_t(hash);
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Lower-cases ASCII into a buffer on the stack when the key is short enough; any other
// key goes through the full lower-casing of QString.
class LowerKey
{
public:
    explicit LowerKey(QStringView key)
    {
        if (key.size() <= qsizetype(sizeof m_buffer / sizeof m_buffer[0]) && isAscii(key)) {
            for (qsizetype i = 0; i < key.size(); ++i) {
                const char16_t c = key[i].unicode();
                m_buffer[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            }
            m_view = QStringView(m_buffer, key.size());
        } else {
            m_owned = key.toString().toLower();
            m_view = m_owned;
        }
    }
    QStringView view() const { return m_view; }

private:
    char16_t m_buffer[128];
    QString m_owned;
    QStringView m_view;
};

} // namespace

void DictionaryIndex::add(const QString& key, const QString& text)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const QString lower = key.toLower();
    const std::size_t slot = slotOf(lower, hashOf(lower));
    if (m_slots[slot] != FreeSlot)
        return;
    m_slots[slot] = int(m_entries.size());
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
    const int index = m_slots[slotOf(lower.view(), hashOf(lower.view()))];
    return index == FreeSlot ? nullptr : &m_entries[std::size_t(index)];
}

std::size_t DictionaryIndex::slotOf(QStringView lowerKey, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int index = m_slots[slot];
        if (index == FreeSlot || m_entries[std::size_t(index)].key == lowerKey)
            return slot;
    }
}

void DictionaryIndex::grow()
{
    m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, FreeSlot);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_slots[slotOf(m_entries[i].key, hashOf(m_entries[i].key))] = int(i);
}

} // namespace zrv
