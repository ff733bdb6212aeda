#pragma once

#include "format.h"
#include "main.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmor {

class RowReader;

// The program's settings: every value a text, all held in memory after load()
// and written through to the settings table at once.
class VELMOR_APP_EXPORT Settings
{
public:
    // Key and value pairs, written in their order.
    using Entries = QList<std::pair<QString, QString>>;

    static Settings &instance();

    // The defaults written on the first run, in their order.
    static const Entries &defaults();

    // Reads the whole table into memory (replacing what was there) and seeds
    // the defaults when the first run was never completed.
    void load();
    // Every setting stored in the file `reader` reads, as load() reads it.
    static QHash<QString, QString> storedValues(RowReader &reader);

    // The stored text, or `fallback` when the key is absent (an empty stored
    // text is returned as it is).
    QString get(const QString &key, const QString &fallback = {}) const;
    // The stored text read as parseNum reads a typed number (a percentage
    // may end with "%"); 0 when absent or unreadable.
    double getNum(const QString &key, NumberField field = NumberField::plain) const;

    // Memory is changed first; a database error then reaches the caller and
    // the memory keeps the new value.
    void set(const QString &key, const QString &value);
    // Every entry into memory, then all rows in one transaction: a database
    // error reaches the caller with nothing of the batch in the file and every
    // entry in memory.
    void setMany(const Entries &entries);

    // Units of `code` for one US dollar: 1 for USD, 0 when no rate is set.
    double rate(const QString &code) const;
    // `amount` in `from` converted to `to` through the dollar; none when a
    // rate is missing, unreadable or not positive.
    std::optional<double> convert(double amount, const QString &from, const QString &to) const;
    // Which of `from` and `to` has a rate stored that cannot be read (an
    // earlier version stored rates as typed); none when neither has.
    std::optional<QString> unreadableRate(const QString &from, const QString &to) const;

    // The next quote number of the current year, e.g. DEV-2026-0042. The
    // number is consumed at once, whether or not a quote is saved with it.
    QString nextQuoteNumber();
    // prefix-YYYY-NNNN from the yearly counter `counterStem` + YYYY (year of
    // Clock::now()), which is advanced and stored before the number is given.
    QString nextYearlyNumber(const QString &counterStem, const QString &prefix);

private:
    Settings() = default;
    static void writeRow(const QString &key, const QString &value);

    QHash<QString, QString> m_values;
};

} // namespace velmor
