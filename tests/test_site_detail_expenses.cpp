#include "await.h"
#include "expense_form.h"
#include "fake_ui.h"
#include "pdf_text.h"
#include "site_detail_fixture.h"
#include "site_detail_screen.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;

namespace {

QByteArray bytesOfSize(qsizetype size)
{
    return QByteArray(size, 'x');
}

} // namespace

// A site's expenses from its page: a new or edited expense through its
// dialog, the dialog's own rules and its receipt photo, and the expenses
// shared as documents.
class TestSiteDetailExpenses : public SiteDetailTestCase
{
    Q_OBJECT

private slots:
    // A new expense: this site's, dated now, "Matériel", in the site's
    // currency; what the dialog closes with is stored and listed.
    void newExpense()
    {
        const Site site = storedSite(100);
        open(*site.id);
        ExpenseForm form;
        ui()->openAnswers["ExpenseDialog"] << QVariant();
        test::await(detail()->editExpense());
        QCOMPARE(ui()->opened.size(), 1);
        const QVariantMap asked = ui()->opened.first().properties;
        QCOMPARE(asked.value("currency").toString(), "USD");
        const Expense fresh = asked.value("expense").value<Expense>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.date, kNow);
        QCOMPARE(fresh.category, "Matériel");
        QCOMPARE(fresh.amount, 0.0);
        QVERIFY(!fresh.id);
        QCOMPARE(countOf("site_expenses"), 0); // dismissed: nothing stored

        // The dialog's own rules make what it closes with.
        form.setRecord(fresh);
        form.setProperty("description", "  Ciment 50 kg  ");
        form.setProperty("amount", "1 234,5");
        form.setProperty("categoryIndex", 2);
        QVERIFY(form.accept());
        ui()->openAnswers["ExpenseDialog"] << form.expense();
        test::await(detail()->editExpense());
        QCOMPARE(titles(detail()->expenseRows()), QStringList {"Ciment 50 kg"});
        QCOMPARE(detail()->expenses().first().amount, 1234.5);
        QCOMPARE(detail()->expenses().first().category, "Transport");
        QCOMPARE(fact("spent").toString(), "1 234,50 USD");

        // Edited in place: still one expense.
        Expense edited = detail()->expenses().first();
        edited.amount = 10;
        ui()->openAnswers["ExpenseDialog"] << QVariant::fromValue(edited);
        detail()->expenseClicked(0);
        QTRY_COMPARE(fact("spent").toString(), "10,00 USD");
        QCOMPARE(countOf("site_expenses"), 1);
    }

    void expenseForm_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("savedCategory");
        QTest::newRow("one of the seven") << "Location d’engins" << 1234.5 << 3 << "1234,50"
                                          << "Location d’engins";
        QTest::newRow("another list's category") << "Électricité" << 0.0 << 6 << ""
                                                 << "Divers";
        QTest::newRow("typed apostrophe differs") << "Location d'engins" << 7.0 << 6 << "7,00"
                                                  << "Divers";
    }

    // The expense dialog opens on the expense's category (else "Divers") and
    // amount, and "Enregistrer" keeps them; an amount that cannot be read is
    // marked and refused, the expense as it was.
    void expenseForm()
    {
        QFETCH(QString, category);
        QFETCH(double, amount);
        QFETCH(int, categoryIndex);
        QFETCH(QString, amountText);
        QFETCH(QString, savedCategory);
        Expense expense;
        expense.id = 4;
        expense.category = category;
        expense.amount = amount;
        ExpenseForm form;
        form.setRecord(expense);
        QCOMPARE(form.title(), "Modifier la dépense");
        QCOMPARE(form.property("categoryIndex").toInt(), categoryIndex);
        QCOMPARE(form.property("amount").toString(), amountText);
        QVERIFY(form.accept());
        QCOMPARE(form.record().category, savedCategory);
        QCOMPARE(form.record().amount, amount);
        form.setProperty("amount", "douze");
        QCOMPARE(form.amountError(), "Nombre illisible");
        QVERIFY(!form.accept());
        QCOMPARE(form.record().amount, amount);
        form.setProperty("amount", "1.234,50");
        QCOMPARE(form.amountError(), QString());
        QVERIFY(form.accept());
        QCOMPARE(form.record().amount, 1234.5);
    }

    void receiptPhoto_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("at the limit") << qsizetype(4'000'000) << true;
        QTest::newRow("one byte over") << qsizetype(4'000'001) << false;
    }

    // A receipt photo up to 4 000 000 bytes is kept as it is, as Base64; a
    // larger one is refused and the previous photo stays.
    void receiptPhoto()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, kept);
        Expense expense;
        expense.photo = "cHJldmlvdXM=";
        ExpenseForm form;
        form.setUi(ui());
        form.setRecord(expense);
        const QByteArray bytes = bytesOfSize(size);
        ui()->fileAnswers << QList<PickedFile> {{"recu.jpg", bytes}};
        test::await(form.pickPhoto());
        QCOMPARE(ui()->fileRequests.size(), 1);
        QVERIFY(ui()->fileRequests.first().images);
        if (kept) {
            QCOMPARE(form.photo(), QString::fromLatin1(bytes.toBase64()));
            QVERIFY(ui()->toasts.isEmpty());
        } else {
            QCOMPARE(form.photo(), "cHJldmlvdXM=");
            QCOMPARE(ui()->toasts, QStringList {"Photo trop lourde (4 Mo maximum)."});
        }
        // Cancelling the file dialog changes nothing either.
        const QString before = form.photo();
        test::await(form.pickPhoto());
        QCOMPARE(form.photo(), before);
        form.clearPhoto();
        QVERIFY(form.accept());
        QCOMPARE(form.record().photo, QString());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withReceipts");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("accents") << "Rénovation École" << false << "Depenses_R_novation_cole.pdf";
        QTest::newRow("empty name") << "" << false << "Depenses_.pdf";
        QTest::newRow("punctuation run")
            << "Villa – Tembaro (2)" << false << "Depenses_Villa_Tembaro_2_.pdf";
        QTest::newRow("with the receipts")
            << "Rénovation École" << true << "Depenses_justificatifs_R_novation_cole.pdf";
    }

    // The menu's two documents go to the share facility under their names.
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, withReceipts);
        QFETCH(QString, fileName);
        const Site site = storedSite(100, name);
        storedExpense(*site.id, "Transport", 12, kNow, "Taxi");
        open(*site.id);
        detail()->menuChosen(withReceipts ? "receipts" : "pdf");
        QTRY_COMPARE(ui()->shares.size(), 1);
        QCOMPARE(ui()->shares.first().fileName, fileName);
        const PdfText document = readPdf(ui()->shares.first().bytes);
        QCOMPARE(document.title, "Dépenses " + name);
        QVERIFY(document.all().contains("Taxi"));
    }

    // A share the platform refuses ends in a message with its reason.
    void shareRefused()
    {
        const Site site = storedSite();
        open(*site.id);
        ui()->shareError = "Aucune application de partage";
        test::await(detail()->shareExpenses(false));
        QCOMPARE(ui()->toasts, QStringList {"Aucune application de partage"});
    }
};

VELMOR_TEST_MAIN(TestSiteDetailExpenses)
#include "test_site_detail_expenses.moc"
