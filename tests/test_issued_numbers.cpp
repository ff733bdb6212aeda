#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "issued_numbers.h"
#include "store_test_case.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;

// The numbers a store has given, as a restore reads and carries them: the
// counters of the series, raised and never lowered, and the numbers of the
// issued invoices and credit notes in the order they were given.
class TestIssuedNumbers : public StoreTestCase
{
    Q_OBJECT

public:
    TestIssuedNumbers()
        : StoreTestCase(QDateTime(QDate(2026, 3, 5), QTime(10, 30)))
    {
    }

private slots:
    void countersAreRaisedNeverLowered_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected"); // by name

        QTest::newRow("a higher counter raises its series")
            << "FAC-2026=11 AV-2026=2" << "FAC-2026=13 AV-2026=2" << "AV-2026=2 FAC-2026=13";
        QTest::newRow("a lower counter leaves its series")
            << "FAC-2026=13" << "FAC-2026=11" << "FAC-2026=13";
        QTest::newRow("a series of the store's own is kept")
            << "FAC-2025=40 FAC-2026=3" << "FAC-2026=3" << "FAC-2025=40 FAC-2026=3";
        QTest::newRow("a series only given is added, whatever its name")
            << "FAC-2026=3" << "REC-2026=5" << "FAC-2026=3 REC-2026=5";
        QTest::newRow("a store without counters takes them all")
            << "" << "AV-2026=1 FAC-2026=2" << "AV-2026=1 FAC-2026=2";
    }

    void countersAreRaisedNeverLowered()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        setStoredCounters(stored);

        keepCountersAtLeast(AppDb::instance(), countersFrom(given));

        QCOMPARE(storedCounters(), expected);
    }

    // The counters raised are those the invoices and credit notes take
    // their numbers from.
    void theNextNumbersFollowTheRaisedCounters()
    {
        issuedInvoice();
        keepCountersAtLeast(AppDb::instance(), countersFrom("FAC-2026=12 AV-2026=1"));

        QCOMPARE(issuedInvoice().body.number, "FAC-2026-0013");
        QCOMPARE(issuedCreditNote().number, "AV-2026-0002");
    }

    // Drafts are issued in any order, and a year's numbers may pass 9999.
    void issuedNumbersAreListedInTheOrderGiven()
    {
        Clock::setNowForTesting(QDateTime(QDate(2025, 12, 30), QTime(9, 0)));
        issuedInvoice();
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        setStoredCounters("FAC-2025=1 FAC-2026=9998");
        const Invoice first = storedDraftInvoice();
        const Invoice second = storedDraftInvoice();
        storedDraftInvoice();
        InvoiceDb::instance().issue(*second.id, 30);
        InvoiceDb::instance().issue(*first.id, 30);
        issuedCreditNote();
        issuedCreditNote();

        const IssuedNumbers numbers = issuedNumbers(AppDb::instance());

        QCOMPARE(numbers.invoices,
                 QStringList({"FAC-2025-0001", "FAC-2026-9999", "FAC-2026-10000"}));
        QCOMPARE(numbers.creditNotes, QStringList({"AV-2026-0001", "AV-2026-0002"}));
    }
};

VELMOR_TEST_GUILESS_MAIN(TestIssuedNumbers)
#include "test_issued_numbers.moc"
