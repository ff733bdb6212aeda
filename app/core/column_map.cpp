/*
 * Stores a row as a flat list of key and value pairs and finds keys by linear scan, which
 * preserves the column order. Additions go through insert(), so a key occurs at most once; lookups
 * can stop at the first match, and keys() and values() line up index by index.
 */
#include "column_map.h"

#include <algorithm>

namespace velmor {

ColumnMap::ColumnMap(std::initializer_list<Entry> entries)
{
    // Going through insert() makes a repeated key keep its first position but take its last value.
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

bool ColumnMap::contains(const QString &key) const
{
    return std::any_of(begin(), end(), [&](const Entry &entry) { return entry.first == key; });
}

QVariant ColumnMap::value(const QString &key) const
{
    const auto found
        = std::find_if(begin(), end(), [&](const Entry &entry) { return entry.first == key; });
    return found == end() ? QVariant() : found->second;
}

void ColumnMap::insert(const QString &key, const QVariant &value)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

bool ColumnMap::remove(const QString &key)
{
    return m_entries.removeIf([&](const Entry &entry) { return entry.first == key; }) > 0;
}

QStringList ColumnMap::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

QVariantList ColumnMap::values() const
{
    QVariantList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.second);
    return result;
}

} // namespace velmor
