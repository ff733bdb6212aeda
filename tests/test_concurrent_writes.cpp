#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "site_db.h"
#include "store_test_case.h"
#include "workstations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

const QDateTime pinnedNow(QDate(2026, 3, 5), QTime(10, 0));
const int draftCount = 40;

// The store of the address a workstation is given: a server's URL or a file's path.
StoreAddress addressFrom(const QString &given)
{
    if (const std::optional<ServerAddress> server = ServerAddress::fromUrl(given))
        return StoreAddress::onServer(*server);
    return StoreAddress::file(given);
}

QString addressText(const StoreAddress &address)
{
    return address.isServer() ? address.server.toUrl() : address.filePath;
}

// Each step a workstation tries on an invoice; the rules may refuse it when
// the other workstation was first.
void tryStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (const InvoiceRefused &) {
    }
}

// Goes through every invoice of the store as a person at a workstation would:
// issues it, pays what it reads as still owed, then credits what it reads as
// still billed (which refunds the payment). Says "ready" first and waits for a
// line on its input, so that both workstations start together. Any other
// failure than a refusal ends it with its message.
int runWorkstation(const QString &address)
{
    Clock::setNowForTesting(pinnedNow);
    try {
        AppDb::instance().initAt(addressFrom(address));
        Settings::instance().load();
        if (!readyThenWaitForGo())
            return 3;
        InvoiceDb &invoices = InvoiceDb::instance();
        for (const ColumnMap &row :
             AppDb::instance().query(QStringLiteral("SELECT id FROM invoices ORDER BY id"))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            tryStep([&] { invoices.issue(id, 30); });
            tryStep([&] {
                Payment payment;
                payment.invoiceId = id;
                payment.date = pinnedNow.date();
                payment.amount = invoices.account(id)->remaining();
                invoices.addPayment(payment);
            });
            tryStep([&] {
                const InvoiceAccount account = *invoices.account(id);
                invoices.addCreditNote(id, account.amount - account.credited,
                                       QStringLiteral("Annulation"));
            });
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 4;
    }
    return 0;
}

// The numbers of `series` the store gave, in `table`.
QSet<QString> givenNumbers(const QString &table)
{
    QSet<QString> numbers;
    for (const ColumnMap &row : AppDb::instance().query(
             QStringLiteral("SELECT number FROM %1 WHERE number <> ''").arg(table)))
        numbers.insert(row.value(QStringLiteral("number")).toString());
    return numbers;
}

// Each number given, payment and credit note written takes a moment on the
// server, as on a busy network: the other workstation reads meanwhile what
// this one has not committed yet. (A file is written by one process at a time.)
void slowDownWrites()
{
    AppDb &db = AppDb::instance();
    db.execute(QStringLiteral("CREATE FUNCTION slow_write() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN PERFORM pg_sleep(0.05); RETURN NEW; END $$"));
    db.execute(QStringLiteral("CREATE TRIGGER slow_issue BEFORE UPDATE ON invoices FOR EACH ROW "
                              "WHEN (NEW.number <> '') EXECUTE FUNCTION slow_write()"));
    for (const QString &table : {QStringLiteral("payments"), QStringLiteral("credit_notes")})
        db.execute(QStringLiteral("CREATE TRIGGER slow_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                  "EXECUTE FUNCTION slow_write()")
                       .arg(table));
}

// PREFIX-2026-0001 to PREFIX-2026-`count`.
QSet<QString> series(const QString &prefix, int count)
{
    QSet<QString> numbers;
    for (int i = 1; i <= count; ++i)
        numbers.insert(QStringLiteral("%1-2026-%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')));
    return numbers;
}

// A stored record of a kind a person types, as its screen saves and deletes it.
struct EditedRecord
{
    QString table;
    qint64 id = 0;
    std::function<void(qint64 *revision)> save;
    std::function<void()> remove;
};

qint64 storedSite()
{
    Site site;
    site.name = QStringLiteral("Villa Kintambo");
    SiteDb::instance().saveSite(site);
    return *site.id;
}

template<typename Record>
EditedRecord edited(const QString &table, Record record,
                    std::function<void(Record &, qint64 *)> save,
                    std::function<void(qint64)> remove)
{
    save(record, nullptr);
    const qint64 id = *record.id;
    return {table, id, [record, save](qint64 *revision) mutable { save(record, revision); },
            [id, remove] { remove(id); }};
}

EditedRecord editedRecord(const QString &kind)
{
    if (kind == QLatin1String("client")) {
        Client client;
        client.name = QStringLiteral("Mbala");
        return edited<Client>(
            QStringLiteral("clients"), client,
            [](Client &c, qint64 *revision) { AppDb::instance().saveClient(c, revision); },
            [](qint64 id) { AppDb::instance().deleteClient(id); });
    }
    if (kind == QLatin1String("article")) {
        Product product;
        product.name = QStringLiteral("Disjoncteur 16 A");
        return edited<Product>(
            QStringLiteral("products"), product,
            [](Product &p, qint64 *revision) { AppDb::instance().saveProduct(p, revision); },
            [](qint64 id) { AppDb::instance().deleteProduct(id); });
    }
    if (kind == QLatin1String("task")) {
        SiteTask task;
        task.siteId = storedSite();
        task.title = QStringLiteral("Tirer les câbles");
        return edited<SiteTask>(
            QStringLiteral("site_tasks"), task,
            [](SiteTask &t, qint64 *revision) { SiteDb::instance().saveTask(t, revision); },
            [](qint64 id) { SiteDb::instance().deleteTask(id); });
    }
    Expense expense;
    expense.siteId = storedSite();
    expense.description = QStringLiteral("Ciment");
    return edited<Expense>(
        QStringLiteral("site_expenses"), expense,
        [](Expense &e, qint64 *revision) { SiteDb::instance().saveExpense(e, revision); },
        [](qint64 id) { SiteDb::instance().deleteExpense(id); });
}

// What `save` was refused with as a stale record; empty when it was saved.
QString staleRefusal(const std::function<void()> &save)
{
    try {
        save();
    } catch (const StaleRecord &refused) {
        return refused.sqliteText();
    }
    return {};
}

} // namespace

// Two workstations acting on the same records at the same moment: the rules
// checked against what each read still hold at its commit, and a save of a
// record changed or deleted elsewhere is refused, never reported as saved.
class TestConcurrentWrites : public StoreTestCase
{
    Q_OBJECT

public:
    TestConcurrentWrites()
        : StoreTestCase(pinnedNow)
    {
    }

private slots:
    // Two processes issue, pay and credit the same 40 drafts: each draft is
    // issued once, paid once, credited once, and the numbers follow each other.
    void twoWorkstationsOnTheSameInvoices()
    {
        ensureLegalMentions();
        for (int i = 0; i < draftCount; ++i)
            storedDraftInvoice();
        if (store().address().isServer())
            slowDownWrites();
        const QString address = addressText(store().address());
        const QString failure
            = workTogether(2, {QStringLiteral("--workstation"), address}, 240'000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(givenNumbers(QStringLiteral("invoices")),
                 series(QStringLiteral("FAC"), draftCount));
        QCOMPARE(givenNumbers(QStringLiteral("credit_notes")),
                 series(QStringLiteral("AV"), draftCount));
        QCOMPARE(givenNumbers(QStringLiteral("payments")),
                 series(QStringLiteral("REC"), draftCount));
        for (const ColumnMap &row : AppDb::instance().query(QStringLiteral(
                 "SELECT i.number, i.amount, "
                 "(SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id "
                 "AND p.amount > 0) AS paid, "
                 "(SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id) AS kept, "
                 "(SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id) "
                 "AS credited FROM invoices i"))) {
            const QString number = row.value(QStringLiteral("number")).toString();
            const double amount = row.value(QStringLiteral("amount")).toDouble();
            QVERIFY2(row.value(QStringLiteral("paid")).toDouble() == amount, qPrintable(number));
            QVERIFY2(row.value(QStringLiteral("credited")).toDouble() == amount,
                     qPrintable(number));
            QVERIFY2(row.value(QStringLiteral("kept")).toDouble() == 0, qPrintable(number));
        }
    }

    // Each record a person types, saved on another workstation since this
    // one read it, then deleted there: this workstation's save is refused
    // both times and stores nothing.
    void aRecordChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QString>("deleted");
        QTest::newRow("client") << QStringLiteral("client")
                                << QStringLiteral("Ce client a été modifié sur un autre poste.")
                                << QStringLiteral("Ce client a été supprimé sur un autre poste.");
        QTest::newRow("article") << QStringLiteral("article")
                                 << QStringLiteral("Cet article a été modifié sur un autre poste.")
                                 << QStringLiteral(
                                        "Cet article a été supprimé sur un autre poste.");
        QTest::newRow("task") << QStringLiteral("task")
                              << QStringLiteral("Cette tâche a été modifiée sur un autre poste.")
                              << QStringLiteral("Cette tâche a été supprimée sur un autre poste.");
        QTest::newRow("expense") << QStringLiteral(
            "expense") << QStringLiteral("Cette dépense a été modifiée sur un autre poste.")
                                 << QStringLiteral(
                                        "Cette dépense a été supprimée sur un autre poste.");
    }

    void aRecordChangedElsewhereIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, modified);
        QFETCH(QString, deleted);
        EditedRecord record = editedRecord(kind);
        const qint64 read = AppDb::instance().revision(record.table, record.id);
        qint64 elsewhere = read;
        record.save(&elsewhere);
        QCOMPARE(elsewhere, read + 1);
        qint64 here = read;
        QCOMPARE(staleRefusal([&] { record.save(&here); }), modified);
        QCOMPARE(here, read);
        // Saved again once read again.
        here = elsewhere;
        record.save(&here);
        QCOMPARE(here, elsewhere + 1);

        record.remove();
        QCOMPARE(staleRefusal([&] { record.save(&here); }), deleted);
        // Also by a save that read no revision: nothing comes back to life.
        QCOMPARE(staleRefusal([&] { record.save(nullptr); }), deleted);
        QCOMPARE(TempStore::rowCount(record.table), 0);
    }

    // A task, an expense or a report added to a site deleted meanwhile on
    // another workstation is refused, and leaves nothing of the site behind.
    void aSiteDeletedElsewhereTakesNothingMore()
    {
        const qint64 site = storedSite();
        SiteDb::instance().deleteSite(site);
        const QString gone = QStringLiteral("Ce chantier a été supprimé sur un autre poste.");
        SiteTask task;
        task.siteId = site;
        task.title = QStringLiteral("Poser les goulottes");
        QCOMPARE(staleRefusal([&] { SiteDb::instance().saveTask(task); }), gone);
        Expense expense;
        expense.siteId = site;
        expense.description = QStringLiteral("Sable");
        QCOMPARE(staleRefusal([&] { SiteDb::instance().saveExpense(expense); }), gone);
        SiteReport report;
        report.siteId = site;
        QCOMPARE(staleRefusal([&] { SiteDb::instance().saveReport(report); }), gone);
        QVERIFY(!task.id && !expense.id && report.number.isEmpty());
        for (const QString &table : {QStringLiteral("site_tasks"), QStringLiteral("site_expenses"),
                                     QStringLiteral("site_reports")})
            QCOMPARE(TempStore::rowCount(table), 0);
    }

    // An invoice made of a quote deleted meanwhile elsewhere is refused.
    void anInvoiceOfAQuoteDeletedElsewhereIsRefused()
    {
        const Quote quote
            = storedQuote(QStringLiteral("DEV-2026-0001"),
                          {line(QStringLiteral("Onduleur"), 1, 900)}, QStringLiteral("Kabila"));
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        AppDb::instance().deleteQuote(*quote.id);
        QVERIFY_THROWS_EXCEPTION(InvoiceRefused, InvoiceDb::instance().saveDraft(draft));
        QVERIFY(!draft.id);
        QCOMPARE(TempStore::rowCount(QStringLiteral("invoices")), 0);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--workstation")
        return runWorkstation(QString::fromLocal8Bit(argv[2]));
    TestConcurrentWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_concurrent_writes.moc"
