/*
 * Turns loosely typed row values into the types the records hold, along two paths. The strict
 * readers throw through wrongKind() when the stored type is not the expected one, and
 * requiredInteger() also throws when there is no value; the lenient ones convert or substitute
 * instead. The optionalValue() overloads go the other way, turning an empty optional into an
 * invalid QVariant.
 */
#include "column_read.h"

#include "format.h"

namespace velmor::column {

namespace {

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Only integer types pass: a double such as 3.0 or a text such as "3" is refused, though QVariant
// could convert both.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return isInteger(value) || type == QMetaType::Double || type == QMetaType::Float;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

[[noreturn]] void wrongKind(const QString &key, const QVariant &value, const char *expected)
{
    const QString found
        = isAbsent(value) ? QStringLiteral("NULL") : QLatin1String(value.metaType().name());
    throw ColumnMapError(QStringLiteral("Colonne « %1 » : %2 attendu, %3 trouvé")
                             .arg(key, QLatin1String(expected), found)
                             .toStdString());
}

} // namespace

std::optional<qint64> optionalInteger(const ColumnMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!isInteger(value))
        wrongKind(key, value, "entier");
    return value.toLongLong();
}

qint64 requiredInteger(const ColumnMap &map, const QString &key)
{
    // A wrong kind has already thrown inside optionalInteger(), so an empty result here means
    // absent or NULL.
    const std::optional<qint64> value = optionalInteger(map, key);
    if (!value)
        wrongKind(key, map.value(key), "entier");
    return *value;
}

QString strictText(const ColumnMap &map, const QString &key, const QString &fallback)
{
    // The fallback replaces only an absent or NULL value; a stored empty text is returned as it
    // is.
    return optionalText(map, key).value_or(fallback);
}

std::optional<QString> optionalText(const ColumnMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!isText(value))
        wrongKind(key, value, "texte");
    return value.toString();
}

double strictReal(const ColumnMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return 0;
    // Integers pass as well, so a column holding 12 reads as 12.0.
    if (!isNumber(value))
        wrongKind(key, value, "nombre");
    return value.toDouble();
}

QString anyText(const ColumnMap &map, const QString &key, const QString &fallback)
{
    const QVariant value = map.value(key);
    return isAbsent(value) ? fallback : value.toString();
}

double anyReal(const ColumnMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return isNumber(value) ? value.toDouble() : 0;
}

std::optional<QDateTime> anyDate(const ColumnMap &map, const QString &key)
{
    // An absent key gives an empty text here, which does not parse, so absence and unreadable text
    // end alike.
    const QDateTime date = fromIsoText(anyText(map, key));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QVariant optionalValue(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QDateTime> &value)
{
    return value ? QVariant(toIsoText(*value)) : QVariant();
}

} // namespace velmor::column
