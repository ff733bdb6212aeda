#pragma once

#include "column_map.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How the records take values out of a row. The quote records are strict: a
// value of the wrong kind throws ColumnMapError. The site records are lenient
// except for their ids. An absent key and a NULL value read alike.
namespace velmor::column {

std::optional<qint64> optionalInteger(const ColumnMap &map, const QString &key);
qint64 requiredInteger(const ColumnMap &map, const QString &key);

QString strictText(const ColumnMap &map, const QString &key, const QString &fallback = {});
std::optional<QString> optionalText(const ColumnMap &map, const QString &key);
double strictReal(const ColumnMap &map, const QString &key);

// Any value as text (the number 12 gives "12"); `fallback` when absent.
QString anyText(const ColumnMap &map, const QString &key, const QString &fallback = {});
// A number as real; 0 for anything else, a text included.
double anyReal(const ColumnMap &map, const QString &key);
// A non-empty ISO-8601 text as a date-time; none when absent, empty or unreadable.
std::optional<QDateTime> anyDate(const ColumnMap &map, const QString &key);

// The value to write, or an invalid QVariant when there is none: the one way
// a record asks for NULL (an id not yet given, no client, an own article's
// remote id, an absent date). Every other text, an empty one included, is
// stored as a text.
QVariant optionalValue(const std::optional<qint64> &value);
QVariant optionalValue(const std::optional<QString> &value);
QVariant optionalValue(const std::optional<QDateTime> &value);

} // namespace velmor::column
