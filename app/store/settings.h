#pragma once

#include "format.h"
#include "main.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <optional>
#include <utility>

namespace velmor {

class AppDb;
class RowReader;

// The program's settings: every value a text, all held in memory after load()
// and written through to the settings table at once.
class VELMOR_APP_EXPORT Settings
{
public:
    // Key and value pairs, written in their order.
    using Entries = QList<std::pair<QString, QString>>;

    // A setting a form changed: the text it read (empty when the setting was
    // absent) and the one the person gave.
    struct Change
    {
        QString key;
        QString read;
        QString value;
    };

    static Settings &instance();

    // The defaults written on the first run, in their order.
    static const Entries &defaults();

    // Reads the whole table into memory (replacing what was there) and seeds
    // the defaults when the first run was never completed.
    void load();
    // Every setting stored in the file `reader` reads, as load() reads it.
    static QHash<QString, QString> storedValues(RowReader &reader);
    // Those of `keys` that are stored.
    static QHash<QString, QString> storedValues(RowReader &reader, const QStringList &keys);

    // What the other workstations hear of a write of the setting `key`:
    // "settings:" and the key, which they read again alone; "counters" for
    // the counters of the numbering, which they never read again (each
    // number is read under its row's lock), so that a number taken anywhere
    // costs the others nothing.
    static QString changeOf(const QString &key);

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

    // Stores, in one transaction (the caller's when there is one), each
    // change whose setting still holds the text the form read; a setting
    // another workstation changed since is left as it stored it, so that no
    // one's change is lost unseen. Gives those left, each with the text now
    // stored, in their order.
    static Entries storeChanges(AppDb &db, const QList<Change> &changes);
    // storeChanges() on the store; memory then holds what is stored: the
    // changes stored, and the texts of the settings it gives back. A database
    // error reaches the caller with nothing stored and memory as it was.
    Entries saveChanges(const QList<Change> &changes);

    // Reads the settings `keys` (the whole table when none) again into
    // memory, off the window's thread; a setting this program writes
    // meanwhile keeps what it wrote. Throws DbError when the store cannot be
    // read, memory then as it was. Another workstation's changes are read
    // this way as they are heard.
    QCoro::Task<> readAgain(std::optional<QStringList> keys);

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
    Settings();
    static void writeRow(const QString &key, const QString &value);
    // Another workstation's change `change` (StoreChanges): its setting is
    // read again, once the whole announcement is heard.
    void hear(const QString &change);
    QCoro::Task<> readHeard();

    QHash<QString, QString> m_values;
    QSet<QString> m_heard; // settings changed elsewhere, not yet read again
    bool m_heardTable = false; // a change of the table that did not say which settings
    bool m_reading = false;
};

} // namespace velmor
