#pragma once

#include "main.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace velmor {

// French number style: a blank (U+0020) between thousands, a comma before the
// decimals.

// `value` with exactly `decimals` decimals, grouped by thousands: rounded from
// the exact binary value, an exact half upwards (number(2, 1.005) is "1,00"
// because that double lies below the half). The sign follows the value before
// rounding: number(2, -0.001) is "-0,00". A negative zero shows as 0.
VELMOR_APP_EXPORT QString number(int decimals, double value);

// number() with the decimals of the currency, a blank and the code: "1 234,50 USD".
VELMOR_APP_EXPORT QString money(double value, const QString &code);

// A quantity (also hours): whole numbers without decimals ("3"), others in the
// shortest text that reads back to the same double ("2,5"); no grouping.
VELMOR_APP_EXPORT QString qty(double value);

// A number for an editable field: empty for 0, whole numbers without decimals,
// others rounded to 4 decimals ("1,2346"); no grouping. A value that is not
// whole but rounds to a whole number keeps one decimal ("0,0", "2,0").
VELMOR_APP_EXPORT QString fieldNum(double value);

// What a number field holds: a percentage field also takes a trailing "%".
enum class NumberField { plain, percent };

// A number typed by the person, or none when the text is not one. Blanks
// (space, no-break and narrow no-break spaces) are ignored; a comma or a
// point is the decimal mark. When both appear, the last one is the decimal
// mark and the other groups thousands ("1.234,50", "1,234.50"); one mark
// repeated groups thousands ("1.234.567"); groups of thousands must have
// three digits. An empty text is 0. Everything number(), qty() and fieldNum()
// write reads back to the value they show.
VELMOR_APP_EXPORT std::optional<double> parseNum(const QString &text,
                                                 NumberField field = NumberField::plain);

// A count typed by the person (days), read as parseNum reads numbers; none
// unless it is a whole number from 0 to 2^31 − 1. An empty text is 0.
VELMOR_APP_EXPORT std::optional<int> parseCount(const QString &text);

// The short text under a number field whose text parseNum cannot read, or an
// empty text when it can.
VELMOR_APP_EXPORT QString numberError(const QString &text, NumberField field = NumberField::plain);
// The same for a field of days: parseCount reads it, or it is empty.
VELMOR_APP_EXPORT QString daysError(const QString &text);

// `value` rounded to `decimals` decimals as number() rounds it: number() of
// the result shows the same digits, and amounts rounded so add up as printed.
VELMOR_APP_EXPORT double rounded(int decimals, double value);

// A count and its noun, in French: the singular for 0 and 1, the count
// grouped by thousands ("1 chantier", "0 photo", "1 200 produits").
VELMOR_APP_EXPORT QString counted(qint64 n, const QString &singular, const QString &plural);

// `n` padded on the left with "0" to at least 2 characters.
VELMOR_APP_EXPORT QString two(int n);

// DD/MM/YYYY.
VELMOR_APP_EXPORT QString fmtDate(const QDate &date);
VELMOR_APP_EXPORT QString fmtDate(const QDateTime &date);

// The stored date-time text: local time as yyyy-MM-ddTHH:mm:ss.SSS, without
// zone. An invalid date-time gives a null text.
VELMOR_APP_EXPORT QString toIsoText(const QDateTime &dateTime);

// Reads any ISO-8601 date or date-time ('T' or blank between them, with or
// without seconds and fractions); a date alone is local midnight, a text with
// a zone is converted to local time. Unreadable text gives an invalid QDateTime.
VELMOR_APP_EXPORT QDateTime fromIsoText(const QString &text);

} // namespace velmor
