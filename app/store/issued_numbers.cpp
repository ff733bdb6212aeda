/*
 * Reads the numbers and counters a store has given, compares the numbers of two stores and raises
 * counters that lag behind. Counters live in two places: as integers in number_counters, where the
 * database compares them, and as text in the settings, where the comparison is done here. Raising
 * a counter never lowers it, so applying the same values twice changes nothing more.
 */
#include "issued_numbers.h"

#include "db.h"
#include "settings.h"

#include <QSet>

#include <algorithm>

namespace velmor {

namespace {

// "FAC-2026-0012" before "FAC-2026-0013", "FAC-2026-9999" before
// "FAC-2026-10000" and "FAC-2025-0040" before "FAC-2026-0001": the parts
// between dashes in turn, those made of digits by their value.
bool givenBefore(const QString &a, const QString &b)
{
    const QStringList first = a.split(QLatin1Char('-'));
    const QStringList second = b.split(QLatin1Char('-'));
    // The first part that differs decides, so the series prefix weighs before the year and the
    // year before the number.
    for (qsizetype i = 0; i < std::min(first.size(), second.size()); ++i) {
        if (first.at(i) == second.at(i))
            continue;
        bool firstIsNumber = false;
        bool secondIsNumber = false;
        const qulonglong x = first.at(i).toULongLong(&firstIsNumber);
        const qulonglong y = second.at(i).toULongLong(&secondIsNumber);
        // As text, 10000 would sort before 9999. Parts of equal value but different spelling, such
        // as 0012 and 12, fall through to the text comparison so that they do not tie.
        if (firstIsNumber && secondIsNumber && x != y)
            return x < y;
        return first.at(i) < second.at(i);
    }
    // All the shared parts are equal: the one with fewer parts comes first, FAC-2026 before
    // FAC-2026-0001.
    return first.size() < second.size();
}

QStringList numbersOf(RowReader &reader, const QString &sql)
{
    QStringList numbers;
    reader.forEachRow(sql, {}, [&](const ColumnMap &row) {
        numbers << row.value(QStringLiteral("number")).toString();
    });
    // Sorted here rather than by ORDER BY, since the database would compare the numbers as plain
    // text.
    std::sort(numbers.begin(), numbers.end(), givenBefore);
    return numbers;
}

QStringList missingFrom(const QStringList &numbers, const QStringList &other)
{
    // The set only answers whether a number is held; the loop runs over `numbers`, which keeps
    // their order.
    const QSet<QString> held(other.begin(), other.end());
    QStringList missing;
    for (const QString &number : numbers) {
        if (!held.contains(number))
            missing << number;
    }
    return missing;
}

} // namespace

NumberCounters numberCounters(RowReader &reader)
{
    NumberCounters counters;
    reader.forEachRow(QStringLiteral("SELECT name, value FROM number_counters"), {},
                      [&](const ColumnMap &row) {
                          counters.insert(row.value(QStringLiteral("name")).toString(),
                                          row.value(QStringLiteral("value")).toLongLong());
                      });
    return counters;
}

void keepCountersAtLeast(AppDb &db, const NumberCounters &given)
{
    // With 12 stored, a given 9 fails the WHERE of the update and leaves 12, while 15 replaces it.
    // A missing series is simply inserted.
    db.transaction([&] {
        for (auto counter = given.begin(); counter != given.end(); ++counter)
            db.execute(QStringLiteral("INSERT INTO number_counters (name, value) VALUES (?, ?) "
                                      "ON CONFLICT (name) DO UPDATE SET value = excluded.value "
                                      "WHERE number_counters.value < excluded.value"),
                       {counter.key(), counter.value()});
    });
}

NumberCounters settingCounters(RowReader &reader)
{
    NumberCounters counters;
    // An underscore matches any character in LIKE, so it is escaped to stand for itself; otherwise
    // a key such as "counters" would match too.
    reader.forEachRow(QStringLiteral("SELECT key, value FROM settings "
                                     "WHERE key LIKE 'quote\\_counter\\_%' ESCAPE '\\' "
                                     "OR key LIKE 'counter\\_%' ESCAPE '\\'"),
                      {}, [&](const ColumnMap &row) {
                          // A counter that is not a whole number counts as 0, as
                          // the numbering reads it.
                          counters.insert(row.value(QStringLiteral("key")).toString(),
                                          row.value(QStringLiteral("value")).toString().toLongLong());
                      });
    return counters;
}

void keepSettingCountersAtLeast(AppDb &db, const NumberCounters &given)
{
    // A file that is not a store is refused later, when it is opened.
    if (given.isEmpty() || !db.dialect().hasTable(db, QStringLiteral("settings")))
        return;
    // The present values are read in the transaction that writes, so the comparison and the update
    // belong together. It is made on integers because the stored values are text, in which 9 would
    // come after 10.
    db.transaction([&] {
        const NumberCounters present = settingCounters(db);
        for (auto counter = given.begin(); counter != given.end(); ++counter) {
            // A missing key reads as -1, so even a given 0 is stored. A counter already at 41 or
            // more is left alone for a given 41, and no change is announced for it.
            if (present.value(counter.key(), -1) < counter.value())
                db.announcing(Settings::changeOf(counter.key()), [&] {
                    db.execute(
                        QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                        {counter.key(), QString::number(counter.value())});
                });
        }
    });
}

IssuedNumbers issuedNumbers(RowReader &reader)
{
    return {numbersOf(reader, QStringLiteral("SELECT number FROM invoices WHERE number <> ''")),
            numbersOf(reader, QStringLiteral("SELECT number FROM credit_notes"))};
}

IssuedNumbers numbersMissingFrom(const IssuedNumbers &numbers, const IssuedNumbers &other)
{
    // Each kind is compared with its own kind only: an invoice number is not looked up among the
    // credit notes.
    return {missingFrom(numbers.invoices, other.invoices),
            missingFrom(numbers.creditNotes, other.creditNotes)};
}

} // namespace velmor
