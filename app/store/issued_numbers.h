#pragma once

#include "main.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace velmor {

class AppDb;
class RowReader;

// The numbers a store has given: the last one of each series in
// number_counters ("FAC-2026" → 12), and those its issued invoices and its
// credit notes carry. A number is given once, ever: these are what a restore
// compares and carries forward.

// The last number given in each series, by series name.
using NumberCounters = QMap<QString, qint64>;

VELMOR_APP_EXPORT NumberCounters numberCounters(RowReader &reader);

// Brings each series of `db` up to at least its value in `given`: a series
// `db` lacks is added, none is ever lowered. One transaction (the caller's
// when there is one).
VELMOR_APP_EXPORT void keepCountersAtLeast(AppDb &db, const NumberCounters &given);

// The yearly counters of the quotes and of the reports, which the settings
// keep ("quote_counter_2026" → 41, "counter_RJ_2026" → 7), by key.
VELMOR_APP_EXPORT NumberCounters settingCounters(RowReader &reader);
// Brings each of those counters of `db` up to at least its value in `given`,
// as keepCountersAtLeast() does.
VELMOR_APP_EXPORT void keepSettingCountersAtLeast(AppDb &db, const NumberCounters &given);

// The numbers of issued invoices and of credit notes, each list in the order
// the numbers were given (series, year, then the number's value).
struct IssuedNumbers
{
    QStringList invoices;
    QStringList creditNotes;

    bool isEmpty() const { return invoices.isEmpty() && creditNotes.isEmpty(); }
    bool operator==(const IssuedNumbers &other) const = default;
};

// Those of the invoices and credit notes `reader` reads; drafts have none.
VELMOR_APP_EXPORT IssuedNumbers issuedNumbers(RowReader &reader);

// The numbers of `numbers` that `other` does not hold, in their order.
VELMOR_APP_EXPORT IssuedNumbers numbersMissingFrom(const IssuedNumbers &numbers,
                                                   const IssuedNumbers &other);

} // namespace velmor
