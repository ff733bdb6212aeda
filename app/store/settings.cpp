#include "settings.h"

#include "clock.h"
#include "db.h"
#include "store_changes.h"
#include "store_reader.h"
#include "store_sql.h"

#include <cmath>

namespace velmor {

namespace {

const QString firstRunKey = QStringLiteral("first_run_done");
const QString settingsTable = QStringLiteral("settings");
const QString settingChange = QStringLiteral("settings:");

const QString replaceRow = QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value");

// Writes the row only where it still holds the text read (a NULL reads as
// the empty text), or already the new one, and gives its key then; compared
// and written in one statement, under the row's lock on a server, so that no
// other save slips in between.
const QString replaceUnchangedRow
    = QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value "
                     "WHERE COALESCE(settings.value, '') IN (?, excluded.value) RETURNING key");

// The yearly counters of the quote and report numbers ("quote_counter_2026",
// "counter_RJ_2026"), as settingCounters() finds them.
bool isCounter(const QString &key)
{
    return key.startsWith(QLatin1String("quote_counter_"))
        || key.startsWith(QLatin1String("counter_"));
}

QString storedValue(AppDb &db, const QString &key)
{
    return db.query(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key})
        .value(0)
        .value(QStringLiteral("value"))
        .toString();
}

} // namespace

Settings &Settings::instance()
{
    static Settings settings;
    return settings;
}

Settings::Settings()
{
    // The settings are shared on a server: another workstation's change is
    // read again as soon as it is heard.
    QObject::connect(&StoreChanges::instance(), &StoreChanges::changed, &StoreChanges::instance(),
                     [this](const QString &change) { hear(change); });
}

const Settings::Entries &Settings::defaults()
{
    static const Entries entries = {
        {QStringLiteral("company_name"), QStringLiteral("Mon entreprise")},
        {QStringLiteral("company_slogan"), QString()},
        {QStringLiteral("company_address"), QString()},
        {QStringLiteral("company_phone"), QString()},
        {QStringLiteral("company_email"), QString()},
        {QStringLiteral("company_website"), QString()},
        {QStringLiteral("company_legal"), QString()},
        {QStringLiteral("default_currency"), QStringLiteral("USD")},
        {QStringLiteral("tax_percent"), QStringLiteral("16")},
        {QStringLiteral("tax_label"), QStringLiteral("TVA")},
        {QStringLiteral("labor_mode"), QStringLiteral("percent")},
        {QStringLiteral("labor_value"), QStringLiteral("0")},
        {QStringLiteral("contingency_mode"), QStringLiteral("percent")},
        {QStringLiteral("contingency_value"), QStringLiteral("0")},
        {QStringLiteral("validity_days"), QStringLiteral("30")},
        {QStringLiteral("quote_prefix"), QStringLiteral("DEV")},
        {QStringLiteral("payment_terms"),
         QStringLiteral("50 % à la commande, solde à la livraison.")},
        {QStringLiteral("rate_USD"), QStringLiteral("1")},
        {firstRunKey, QStringLiteral("1")},
    };
    return entries;
}

void Settings::load()
{
    m_values = storedValues(AppDb::instance());
    if (!m_values.contains(firstRunKey))
        setMany(defaults());
}

QHash<QString, QString> Settings::storedValues(RowReader &reader)
{
    QHash<QString, QString> values;
    reader.forEachRow(QStringLiteral("SELECT key, value FROM settings"), {},
                      [&](const ColumnMap &row) {
                          values.insert(row.value(QStringLiteral("key")).toString(),
                                        row.value(QStringLiteral("value")).toString());
                      });
    return values;
}

QHash<QString, QString> Settings::storedValues(RowReader &reader, const QStringList &keys)
{
    QHash<QString, QString> values;
    if (keys.isEmpty())
        return values;
    QVariantList args;
    for (const QString &key : keys)
        args << key;
    reader.forEachRow(QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)")
                          .arg(sql::placeholders(keys.size())),
                      args, [&](const ColumnMap &row) {
                          values.insert(row.value(QStringLiteral("key")).toString(),
                                        row.value(QStringLiteral("value")).toString());
                      });
    return values;
}

QString Settings::changeOf(const QString &key)
{
    return isCounter(key) ? QStringLiteral("counters") : settingChange + key;
}

QString Settings::get(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

double Settings::getNum(const QString &key, NumberField field) const
{
    return parseNum(get(key), field).value_or(0);
}

void Settings::set(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    writeRow(key, value);
}

void Settings::setMany(const Entries &entries)
{
    // Memory takes every entry before the first write: a row the database
    // refuses must not keep the entries after it out of memory. The file gets
    // all of them or none.
    for (const auto &[key, value] : entries)
        m_values.insert(key, value);
    AppDb::instance().transaction([&] {
        for (const auto &[key, value] : entries)
            writeRow(key, value);
    });
}

Settings::Entries Settings::storeChanges(AppDb &db, const QList<Change> &changes)
{
    Entries left;
    db.transaction([&] {
        for (const Change &change : changes) {
            bool stored = false;
            db.announcing(changeOf(change.key), [&] {
                stored = !db.query(replaceUnchangedRow, {change.key, change.value, change.read})
                              .isEmpty();
            });
            if (!stored)
                left.append({change.key, storedValue(db, change.key)});
        }
    });
    return left;
}

Settings::Entries Settings::saveChanges(const QList<Change> &changes)
{
    const Entries left = storeChanges(AppDb::instance(), changes);
    for (const Change &change : changes)
        m_values.insert(change.key, change.value);
    for (const auto &[key, value] : left)
        m_values.insert(key, value);
    return left;
}

QCoro::Task<> Settings::readAgain(std::optional<QStringList> keys)
{
    const QHash<QString, QString> before = m_values;
    const QHash<QString, QString> read = co_await readInBackground([&keys](StoreReader &reader) {
        return keys ? storedValues(reader, *keys) : storedValues(reader);
    });
    const QStringList readKeys = keys ? *keys : before.keys() + read.keys();
    for (const QString &key : readKeys) {
        // Written here while it was read: what this program wrote is newer.
        if (m_values.value(key) != before.value(key)
            || m_values.contains(key) != before.contains(key))
            continue;
        if (read.contains(key))
            m_values.insert(key, read.value(key));
        else
            m_values.remove(key);
    }
}

void Settings::hear(const QString &change)
{
    if (change == settingsTable)
        m_heardTable = true;
    else if (change.startsWith(settingChange))
        m_heard.insert(change.mid(settingChange.size()));
    else
        return;
    if (std::exchange(m_reading, true))
        return;
    // Read once the whole announcement is heard, one read for all its settings.
    QMetaObject::invokeMethod(
        &StoreChanges::instance(), [this] { readHeard(); }, Qt::QueuedConnection);
}

QCoro::Task<> Settings::readHeard()
{
    while (m_heardTable || !m_heard.isEmpty()) {
        std::optional<QStringList> keys;
        if (!std::exchange(m_heardTable, false))
            keys = QStringList(m_heard.cbegin(), m_heard.cend());
        m_heard.clear();
        try {
            co_await readAgain(keys);
        } catch (const DbError &) {
            // Memory keeps what it holds; the next change heard is read, and
            // the whole table at the next start.
        }
    }
    m_reading = false;
}

void Settings::writeRow(const QString &key, const QString &value)
{
    AppDb &db = AppDb::instance();
    db.announcing(changeOf(key), [&] { db.execute(replaceRow, {key, value}); });
}

double Settings::rate(const QString &code) const
{
    return code == QLatin1String("USD") ? 1 : getNum(QStringLiteral("rate_") + code);
}

std::optional<double> Settings::convert(double amount, const QString &from, const QString &to) const
{
    if (from == to)
        return amount;
    const double r1 = rate(from);
    const double r2 = rate(to);
    if (r1 <= 0 || r2 <= 0)
        return std::nullopt;
    return amount / r1 * r2;
}

std::optional<QString> Settings::unreadableRate(const QString &from, const QString &to) const
{
    for (const QString &code : {from, to}) {
        if (code != QLatin1String("USD") && !parseNum(get(QStringLiteral("rate_") + code)))
            return code;
    }
    return std::nullopt;
}

QString Settings::nextQuoteNumber()
{
    return nextYearlyNumber(QStringLiteral("quote_counter_"),
                            get(QStringLiteral("quote_prefix"), QStringLiteral("DEV")));
}

QString Settings::nextYearlyNumber(const QString &counterStem, const QString &prefix)
{
    const QString year = QString::number(Clock::now().date().year());
    const QString key = counterStem + year;
    // Read and written back under the row's lock, in one transaction (the
    // caller's when there is one): two workstations never take the same
    // number. A counter that is not a whole number is never written by the
    // program; it counts as 0, as report counters do.
    AppDb &db = AppDb::instance();
    qint64 next = 0;
    db.transaction([&] {
        db.announcing(changeOf(key), [&] {
            db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, '0') "
                                      "ON CONFLICT (key) DO NOTHING"),
                       {key});
        });
        const QList<ColumnMap> stored = db.query(
            QStringLiteral("SELECT value FROM settings WHERE key = ?") + db.dialect().rowLock(),
            {key});
        next = stored.value(0).value(QStringLiteral("value")).toString().toLongLong() + 1;
        writeRow(key, QString::number(next));
    });
    m_values.insert(key, QString::number(next));
    return QStringLiteral("%1-%2-%3")
        .arg(prefix, year, QString::number(next).rightJustified(4, QLatin1Char('0')));
}

} // namespace velmor
