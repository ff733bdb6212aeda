#pragma once

#include "main.h"

#include <QDate>
#include <QDateTime>
#include <QString>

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

// A number typed by the user: blanks ignored, comma or point as decimal
// separator; anything unreadable (or not finite) gives 0.
VELMOR_APP_EXPORT double parseNum(const QString &text);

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
