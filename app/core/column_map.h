#pragma once

#include "main.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace velmor {

// One database row as the records read and write it: column names with their
// values, kept in the order the columns were given (QVariantMap would sort
// them). An absent key and a NULL value both read as an invalid QVariant or a
// null one; records treat the two alike. Written, a text is stored as a text
// even when it is empty or null; only an invalid QVariant is stored as NULL,
// for the values that are absent on purpose (see column::optionalValue).
class VELMOR_APP_EXPORT ColumnMap
{
public:
    using Entry = std::pair<QString, QVariant>;
    using const_iterator = QList<Entry>::const_iterator;

    ColumnMap() = default;
    ColumnMap(std::initializer_list<Entry> entries);

    bool contains(const QString &key) const;
    // The value under `key`, or an invalid QVariant when the key is absent.
    QVariant value(const QString &key) const;
    // Replaces the value in place when the key is present, else appends it.
    void insert(const QString &key, const QVariant &value);
    // Removes the key; false when it was absent.
    bool remove(const QString &key);

    QStringList keys() const;
    QVariantList values() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    bool operator==(const ColumnMap &other) const = default;

private:
    QList<Entry> m_entries;
};

// A value of the wrong kind in a row (a number where a text belongs, a text
// where an integer belongs). The program writes its rows only through the
// records, so this means the file was changed by something else; the caller
// sees the error rather than a silently wrong record.
class VELMOR_APP_EXPORT ColumnMapError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmor
