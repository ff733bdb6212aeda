/*
 * Checks that the settings held in memory and the rows of the settings table agree after each way
 * of reading or writing them. A test writes through the Settings singleton and then compares get()
 * with storedValue(), which asks the table itself; restart() loads the table again to show what a
 * new start would find. Rows changed by plain SQL or on a second connection are taken into memory
 * by load(), readAgain() or saveChanges(). Number reading, currency conversion and quote numbering
 * are tested on the same entries. Expected values such as "16" and "DEV" are seeded defaults, so
 * the tests count on a freshly seeded store.
 */
#include "await.h"
#include "clock.h"
#include "db.h"
#include "settings.h"
#include "store_test_case.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using velmor::test::TempStore;
using velmor::test::addRefusal;

namespace {

Settings &settings()
{
    return Settings::instance();
}

// Reads the table again, as the next start would.
void restart()
{
    settings().load();
}

QString storedValue(const QString &key)
{
    // toString() makes NULL and an empty text look alike, so this helper cannot be used to tell
    // them apart.
    return TempStore::scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key})
        .toString();
}

} // namespace

// The base class supplies store() and engine(); no slot here opens a store, they work on the one
// that AppDb::instance() and Settings::instance() already use.
class TestSettings : public velmor::test::StoreTestCase
{
    Q_OBJECT

private slots:
    void firstStartSeedsInOrder()
    {
        // Seeded in one batch: the rows of the table are the defaults, in
        // order in a file (a server's table keeps no order of its rows).
        const bool file = engine() == StoreEngine::sqlite;
        Settings::Entries rows;
        for (const ColumnMap &row :
             AppDb::instance().query(QStringLiteral("SELECT key, value FROM settings ORDER BY ")
                                     + (file ? QStringLiteral("rowid") : QStringLiteral("key"))))
            rows.append({row.value("key").toString(), row.value("value").toString()});
        Settings::Entries expected = Settings::defaults();
        // Entries are compared in order, so the expected list has to follow the query's. Pairs
        // sort by their first member, the key, as ORDER BY key does; in a file the rising rowids
        // already give the order in which the defaults were inserted.
        if (!file)
            std::sort(expected.begin(), expected.end());
        QCOMPARE(rows, expected);
        // The fixed count notices a default added or dropped, which the comparison above cannot:
        // the seeded rows and the expected list both come from the defaults.
        QCOMPARE(rows.size(), 19);
        QVERIFY(rows.contains({QStringLiteral("first_run_done"), QStringLiteral("1")}));

        QCOMPARE(settings().get("company_name"), QStringLiteral("Mon entreprise"));
        QCOMPARE(settings().get("payment_terms"),
                 QStringLiteral("50 % à la commande, solde à la livraison."));
        QCOMPARE(settings().get("footer_note"), QString());
        // "footer_note" has no seeded row, so it gives the fallback, or an empty text when none is
        // passed.
        QCOMPARE(settings().get("footer_note", "x"), QStringLiteral("x"));
        QCOMPARE(settings().get("company_slogan", "x"), QString()); // stored empty, not absent
        // The dollar is the base of the rates and is 1.0 without a stored rate. A currency with no
        // rate reads as 0.0, which means "none" and must not be used as a divisor.
        QCOMPARE(settings().rate("USD"), 1.0);
        QCOMPARE(settings().rate("EUR"), 0.0);
    }

    void reseedsWhenFirstRunMarkerIsGone()
    {
        settings().setMany({{"company_name", "Volta SARL"},
                            {"tax_percent", "18"},
                            {"quote_prefix", "Q"},
                            {"footer_note", "Banque"}});
        // With the marker still in place a load keeps the changed values, which shows that the
        // reseeding below comes from the missing marker and not from loading as such.
        restart();
        QCOMPARE(settings().get("company_name"), QStringLiteral("Volta SARL"));

        // Only the marker row is deleted. The changed rows are still in the table, so a default
        // that comes back has overwritten one of them.
        AppDb::instance().execute(
            QStringLiteral("DELETE FROM settings WHERE key = 'first_run_done'"));
        restart();
        QCOMPARE(settings().get("company_name"), QStringLiteral("Mon entreprise"));
        QCOMPARE(settings().get("tax_percent"), QStringLiteral("16"));
        QCOMPARE(settings().get("quote_prefix"), QStringLiteral("DEV"));
        QCOMPARE(settings().get("first_run_done"), QStringLiteral("1"));
        QCOMPARE(settings().get("footer_note"), QStringLiteral("Banque")); // not a seeded key
        // The defaults are written to the table too, not just put in memory.
        QCOMPARE(storedValue("company_name"), QStringLiteral("Mon entreprise"));
    }

    void loadReadsNullAsEmptyAndForgetsOldMemory()
    {
        // Gives memory a value that the table will no longer have: load() must replace what memory
        // holds, not merge the rows into it.
        settings().set("logo_b64", "AAAA");
        AppDb::instance().execute(
            QStringLiteral("UPDATE settings SET value = NULL WHERE key = 'company_name'"));
        AppDb::instance().execute(QStringLiteral("DELETE FROM settings WHERE key = 'logo_b64'"));
        restart();
        // A NULL row counts as present and empty, so the fallback is not used; the deleted row
        // below counts as absent and gives "x".
        QCOMPARE(settings().get("company_name", "x"), QString());
        QCOMPARE(settings().get("logo_b64", "x"), QStringLiteral("x"));
    }

    void setWritesThrough()
    {
        settings().set("company_name", "Volta");
        settings().set("company_name", "Volta SARL"); // replaces the row
        QCOMPARE(settings().get("company_name"), QStringLiteral("Volta SARL"));
        QCOMPARE(storedValue("company_name"), QStringLiteral("Volta SARL"));
        // Seeding had already made a row for this key, so both calls must replace it and leave a
        // single one.
        QCOMPARE(
            TempStore::scalar("SELECT COUNT(*) FROM settings WHERE key = 'company_name'").toInt(),
            1);
    }

    // One refused row and the whole batch stays out of the file, while memory
    // holds every entry, those after the refused one included.
    void setManyIsOneTransaction()
    {
        // The refused entry is the second of three: the first has already been accepted when the
        // failure comes and must be undone, and the third shows that memory is filled past the
        // refusal.
        addRefusal(QStringLiteral("BEFORE INSERT ON settings"),
                   QStringLiteral("NEW.key = 'tax_label'"), QStringLiteral("non"));
        const Settings::Entries batch
            = {{"company_name", "Volta"}, {"tax_label", "TPS"}, {"quote_prefix", "VLT"}};
        try {
            settings().setMany(batch);
            QFAIL("the batch should have failed");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().contains(QStringLiteral("non")),
                     qPrintable(error.sqliteText()));
        }
        QCOMPARE(storedValue("company_name"), QStringLiteral("Mon entreprise"));
        QCOMPARE(storedValue("tax_label"), QStringLiteral("TVA"));
        QCOMPARE(storedValue("quote_prefix"), QStringLiteral("DEV"));
        for (const auto &[key, value] : batch)
            QCOMPARE(settings().get(key), value);
    }

    // Each change is compared with what is stored when it is saved: stored
    // where the setting still holds what was read (or already the new text),
    // left as it is, and given back, where another workstation changed it.
    void changesAreStoredOnlyOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL value; empty for no row
        // The value the caller saw before making its change; an absent or NULL setting was seen as
        // an empty text. `left` tells whether the change is turned away, and `kept` is what table
        // and memory must both hold afterwards.
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("kept");
        QTest::newRow("still as read") << "'Banque'"
                                       << "Banque" << false << "IBAN";
        // The table holds "Banque B", which is neither the "Banque" that was read nor the new
        // "IBAN", so it stays.
        QTest::newRow("changed since") << "'Banque B'"
                                       << "Banque" << true << "Banque B";
        QTest::newRow("changed to the same text") << "'IBAN'"
                                                  << "Banque" << false << "IBAN";
        QTest::newRow("absent, read empty") << ""
                                            << "" << false << "IBAN";
        QTest::newRow("NULL, read empty") << "NULL"
                                          << "" << false << "IBAN";
        // Read as empty because there was no row then; the row found now differs from that
        // reading, so it counts as a change made elsewhere.
        QTest::newRow("added since") << "'Banque'"
                                     << "" << true << "Banque";
    }

    void changesAreStoredOnlyOverWhatWasRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(bool, left);
        QFETCH(QString, kept);
        // The value is put into the SQL text instead of being bound, so that a row can hold NULL
        // as well as a quoted text. A plain INSERT is enough because "footer_note" is not seeded,
        // and it goes past Settings, so memory does not learn of it.
        if (!stored.isEmpty())
            AppDb::instance().execute(
                QStringLiteral("INSERT INTO settings (key, value) VALUES ('footer_note', %1)")
                    .arg(stored));
        // A change is a key, the value read and the new value. The answer lists only the settings
        // left alone, with the value found in the table, so an empty list means that the change
        // was stored.
        const Settings::Entries given = settings().saveChanges({{"footer_note", read, "IBAN"}});
        const Settings::Entries expected
            = left ? Settings::Entries({{"footer_note", kept}}) : Settings::Entries();
        QCOMPARE(given, expected);
        QCOMPARE(storedValue("footer_note"), kept);
        // Memory follows the table in both outcomes: it takes the new text when that was stored
        // and the other's value when it was not.
        QCOMPARE(settings().get("footer_note"), kept);
    }

    // Two workstations change the tax from the same reading: the second is
    // given the first's value and stores its other change.
    void aSettingChangedOnAnotherConnectionIsNotOverwritten()
    {
        // storeChanges() is told which store to write to, so it can play the other workstation on
        // its own connection.
        AppDb::withStore(store().address(), [](AppDb &there) {
            QCOMPARE(Settings::storeChanges(there, {{"tax_percent", "16", "18"}}),
                     Settings::Entries());
        });
        // For the tax the table says 18, the reading was 16 and the new value is 20: 18 is
        // neither, so it stays and is handed back. The label is still "TVA" as read, so "TPS" is
        // stored by the same call; one conflict does not hold back the rest.
        const Settings::Entries left
            = settings().saveChanges({{"tax_percent", "16", "20"}, {"tax_label", "TVA", "TPS"}});
        QCOMPARE(left, Settings::Entries({{"tax_percent", "18"}}));
        QCOMPARE(storedValue("tax_percent"), QStringLiteral("18"));
        QCOMPARE(storedValue("tax_label"), QStringLiteral("TPS"));
        QCOMPARE(settings().get("tax_percent"), QStringLiteral("18"));
        QCOMPARE(settings().get("tax_label"), QStringLiteral("TPS"));
    }

    // A refused row and no change is stored; memory stays as it was.
    void savedChangesAreOneTransaction()
    {
        // The row for "tax_label" exists since seeding, so the refusal acts only if the save
        // writes it with an INSERT that replaces; a plain UPDATE would not fire this trigger.
        addRefusal(QStringLiteral("BEFORE INSERT ON settings"),
                   QStringLiteral("NEW.key = 'tax_label'"), QStringLiteral("non"));
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            settings().saveChanges(
                {{"company_name", "Mon entreprise", "Volta"}, {"tax_label", "TVA", "TPS"}}));
        QCOMPARE(storedValue("company_name"), QStringLiteral("Mon entreprise"));
        // This is where saveChanges() differs from setMany(), whose refused batch stays in memory.
        QCOMPARE(settings().get("company_name"), QStringLiteral("Mon entreprise"));
        QCOMPARE(settings().get("tax_label"), QStringLiteral("TVA"));
    }

    // Settings read again by key: the others keep what memory holds, one
    // gone from the table goes from memory; the whole table reads them all.
    void readAgainReadsTheKeysGiven()
    {
        // Written elsewhere without a word, so that only this test reads them.
        AppDb::withStore(store().address(), [](AppDb &there) {
            there.announcing(QStringLiteral("unheard"), [&] {
                there.execute(QStringLiteral("UPDATE settings SET value = 'Volta' "
                                             "WHERE key = 'company_name'"));
                there.execute(QStringLiteral("UPDATE settings SET value = '20' "
                                             "WHERE key = 'tax_percent'"));
                there.execute(QStringLiteral("DELETE FROM settings WHERE key = 'tax_label'"));
            });
        });
        // readAgain() works asynchronously, so its end is awaited; straight after the call memory
        // could still hold the old values.
        test::await(settings().readAgain(QStringList {"company_name", "tax_label"}));
        QCOMPARE(settings().get("company_name"), QStringLiteral("Volta"));
        QCOMPARE(settings().get("tax_label", "absent"), QStringLiteral("absent"));
        // The table already says 20, but this key was not in the list, so memory keeps 16 until
        // nullopt asks for the whole table.
        QCOMPARE(settings().get("tax_percent"), QStringLiteral("16"));
        test::await(settings().readAgain(std::nullopt));
        QCOMPARE(settings().get("tax_percent"), QStringLiteral("20"));
    }

    void getNum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "16" << 16.0;
        QTest::newRow("point") << "16.5" << 16.5;
        QTest::newRow("comma") << "16,5" << 16.5;
        QTest::newRow("blanks around") << "  7 " << 7.0;
        // An unreadable text gives 0.0, the same as an empty one, so the result alone cannot tell
        // a caller which it was.
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blank inside") << "1 000" << 1000.0;
        QTest::newRow("no-break blank inside") << QStringLiteral("2\u00A0850") << 2850.0;
        // A point groups thousands when a decimal comma follows, so "1.234,5" is 1234.5; alone, as
        // in "16.5", it is the decimal mark.
        QTest::newRow("points group thousands") << "1.234,5" << 1234.5;
        QTest::newRow("percent sign") << "16 %" << 16.0;
        QTest::newRow("not finite") << "inf" << 0.0;
    }
    // Stored numbers are read as typed numbers are; a percentage may end
    // with "%" where the setting is one.
    void getNum()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        settings().set("tax_percent", text);
        QCOMPARE(settings().getNum("tax_percent", NumberField::percent), value);
        // An absent key reads as 0.0 and raises no error.
        QCOMPARE(settings().getNum("absent_key"), 0.0);
    }

    void convert_data()
    {
        QTest::addColumn<Settings::Entries>("rates");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<std::optional<double>>("result");
        const Settings::Entries none;
        // A rate is the number of units for one dollar, and a conversion divides by the source
        // rate and multiplies by the target one: 2800 CDF / 2800 = 1 dollar, and 1 × 0.92 = 0.92
        // EUR.
        const Settings::Entries rates = {{"rate_CDF", "2800"}, {"rate_EUR", "0,92"}};
        // Equal codes need no rate: XAF has none stored here and the 10.0 still comes back
        // unchanged.
        QTest::newRow("same code, no rates") << none << 10.0 << "XAF"
                                             << "XAF" << std::optional(10.0);
        QTest::newRow("rate missing") << none << 10.0 << "USD"
                                      << "XAF" << std::optional<double>();
        QTest::newRow("rate set") << Settings::Entries {{"rate_XAF", "600"}} << 10.0 << "USD"
                                  << "XAF" << std::optional(6000.0);
        QTest::newRow("dollars to francs") << rates << 100.0 << "USD"
                                           << "CDF" << std::optional(280000.0);
        QTest::newRow("through the dollar") << rates << 2800.0 << "CDF"
                                            << "EUR" << std::optional(0.92);
        // A rate below zero counts as no rate, so the answer is empty and not minus one euro.
        QTest::newRow("negative rate") << Settings::Entries {{"rate_EUR", "-1"}} << 1.0 << "USD"
                                       << "EUR" << std::optional<double>();
        // Both ends need a rate: EUR has one, but XOF does not, and no result is given.
        QTest::newRow("source rate missing") << rates << 1.0 << "XOF"
                                             << "EUR" << std::optional<double>();
        QTest::newRow("rate typed with a blank")
            << Settings::Entries {{"rate_CDF", "2 850"}} << 2.0 << "USD"
            << "CDF" << std::optional(5700.0);
        // The text is not cut down to its leading 2850: trailing letters make the whole rate
        // unreadable.
        QTest::newRow("rate unreadable")
            << Settings::Entries {{"rate_CDF", "2850 FC"}} << 2.0 << "USD"
            << "CDF" << std::optional<double>();
    }
    void convert()
    {
        QFETCH(Settings::Entries, rates);
        QFETCH(double, amount);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(std::optional<double>, result);
        settings().setMany(rates);
        QCOMPARE(settings().convert(amount, from, to), result);
        // A stored rate that cannot be read is told apart from a missing one.
        const bool unreadable = QTest::currentDataTag() == QByteArray("rate unreadable");
        // convert() answers nullopt for a missing and for an unreadable rate alike;
        // unreadableRate() tells them apart by naming the currency whose stored text cannot be
        // read, here "CDF".
        QCOMPARE(settings().unreadableRate(from, to),
                 unreadable ? std::optional<QString>("CDF") : std::nullopt);
    }

    void quoteNumbersRestartEachYear()
    {
        // The counter holds the last number given, so 149 leads to 0150. Its key carries the year
        // taken from the clock: just after midnight 2026 has no counter yet, and numbering starts
        // again at 1.
        settings().set("quote_counter_2025", "149");
        Clock::setNowForTesting(QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
        QCOMPARE(settings().nextQuoteNumber(), QStringLiteral("DEV-2025-0150"));
        Clock::setNowForTesting(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)));
        QCOMPARE(settings().nextQuoteNumber(), QStringLiteral("DEV-2026-0001"));
        QCOMPARE(settings().nextQuoteNumber(), QStringLiteral("DEV-2026-0002"));
        // The counters are in the file, the old year's included.
        restart();
        // Each number given is written to its counter at once: 149 has become 150, and the 2026
        // counter stands at 2, so the next number is 3 even after a reload. Without that, a
        // restart would hand out a number twice.
        QCOMPARE(settings().get("quote_counter_2025"), QStringLiteral("150"));
        QCOMPARE(settings().nextQuoteNumber(), QStringLiteral("DEV-2026-0003"));
    }

    void quoteNumberForms_data()
    {
        QTest::addColumn<Settings::Entries>("stored");
        QTest::addColumn<QString>("number");
        // An empty prefix is a stored choice and is respected, dash included; only an absent one
        // falls back to "DEV", as absentPrefixIsDev() shows.
        QTest::newRow("empty prefix")
            << Settings::Entries {{"quote_prefix", ""}, {"quote_counter_2026", "2"}}
            << "-2026-0003";
        // Four digits are a minimum width: 12344 + 1 is written whole as 12345 and not cut.
        QTest::newRow("more than four digits")
            << Settings::Entries {{"quote_counter_2026", "12344"}} << "DEV-2026-12345";
        QTest::newRow("own prefix")
            << Settings::Entries {{"quote_prefix", "VLT"}} << "VLT-2026-0001";
        // A counter that is not a whole number counts as none, so numbering starts at 1 and "4,5"
        // is not rounded to 4 or 5.
        QTest::newRow("counter not a whole number")
            << Settings::Entries {{"quote_counter_2026", "4,5"}} << "DEV-2026-0001";
    }
    void quoteNumberForms()
    {
        QFETCH(Settings::Entries, stored);
        QFETCH(QString, number);
        // The stored counters in the rows are those of 2026, so the clock must be set to that year
        // for them to be used.
        Clock::setNowForTesting(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        settings().setMany(stored);
        QCOMPARE(settings().nextQuoteNumber(), number);
    }

    void absentPrefixIsDev()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        AppDb::instance().execute(
            QStringLiteral("DELETE FROM settings WHERE key = 'quote_prefix'"));
        // Memory still holds the seeded prefix until the table is loaded again. The first-run
        // marker stays in the table, so this load does not seed the prefix back.
        restart();
        QCOMPARE(settings().nextQuoteNumber(), QStringLiteral("DEV-2026-0001"));
    }
};

VELMOR_TEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
