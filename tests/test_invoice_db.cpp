/*
 * Tests the life of invoices in the store: drafts made from quotes are saved, issued under a
 * number, paid and credited, and then amounts, statuses, numbers and refusal texts are read back.
 * The tests go through the AppDb, InvoiceDb and Settings singletons and a pinned clock, from which
 * dates and the year in the numbers follow. The order is fixed: a quote is saved before it is
 * billed, and a draft before it is issued. The program is also its own child process: with
 * `--child`, main() runs runChild(), which issues without end until a test kills it and checks the
 * numbers left behind.
 */
#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "store_test_case.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstdio>

using namespace velmor;
using namespace velmor::test;

namespace {

// The dates the tests expect follow from this day: numbers carry 2026, and invoices issued now are
// due on 4 April, so they are late from 5 April. A test that needs another day moves the clock
// itself.
const QDateTime pinnedNow(QDate(2026, 3, 5), QTime(10, 30));

// 1 000,00 of materials, 10 % labour, 16 % tax: 1 276,00 in all.
Quote quoteOfAThousand(const QString &currency = QStringLiteral("USD"))
{
    // 4 × 125 + 10 × 50 makes 1 000. Labour adds 100, so the net is 1 100; 16 % of that is 176 of
    // tax, and the total is 1 276. The expected amounts below all derive from these figures.
    Quote quote = storedQuote(
        QStringLiteral("DEV-2026-0007"),
        {line(QStringLiteral("Câble"), 4, 125), line(QStringLiteral("Disjoncteur"), 10, 50)},
        QStringLiteral("Établissements Kasongo"));
    quote.currency = currency;
    quote.laborValue = 10;
    quote.taxPercent = 16;
    quote.clientId = 42;
    // Saving gives the quote the id that its invoices refer to, so callers can use `*quote.id`.
    // Each call stores a separate quote, although all of them show the number DEV-2026-0007.
    AppDb::instance().saveQuote(quote);
    return quote;
}

Invoice issued(const Invoice &draft)
{
    // The draft passed in is const and stays as it was; the id, number and dates are in the
    // returned invoice, so callers must go on with that one.
    return issuedDraft(draft);
}

Payment payment(qint64 invoiceId, double amount, const QDate &date = pinnedNow.date())
{
    // Nothing is stored yet: addPayment() does that and fills in the id and receipt number, which
    // is why callers keep the payment in a variable. The default date is the pinned day, even
    // after a test has moved the clock.
    Payment payment;
    payment.invoiceId = invoiceId;
    payment.amount = amount;
    payment.date = date;
    payment.method = PaymentMethod::transfer;
    return payment;
}

InvoiceAccount accountOf(const Invoice &invoice)
{
    // Reads the account from the store at each call, so it reflects payments and credit notes
    // added since. The invoice must have been saved: neither its id nor the result is checked
    // before use.
    return *InvoiceDb::instance().account(*invoice.id);
}

// What `work` refused, or empty.
template<typename Work> QString refusal(Work work)
{
    // Only InvoiceRefused is turned into text. Another exception passes through and fails the
    // test, so a broken query cannot be taken for a refusal. An empty result means that `work` ran
    // to its end and its changes stand.
    try {
        work();
    } catch (const InvoiceRefused &refused) {
        return QString::fromUtf8(refused.what());
    }
    return {};
}

// ---- The child process killed while it issues

// Issues invoices and credit notes until it is killed; says "ready" first.
// `store` is the store's folder, or its server as a URL.
int runChild(const QString &store)
{
    // The clock is pinned again because this is another process, which does not inherit the
    // parent's setting. Without it the numbers would carry the real year, and the parent expects
    // 2026.
    Clock::setNowForTesting(pinnedNow);
    // A folder path is not a server address and leaves this empty, so one argument serves both
    // kinds of store.
    const std::optional<ServerAddress> server = ServerAddress::fromUrl(store);
    if (server)
        AppDb::instance().initAt(StoreAddress::onServer(*server));
    else
        AppDb::instance().init(store);
    // Issuing needs the seller's name and legal mentions. The parent stored them before starting
    // the child, and this reads them into the new process.
    Settings::instance().load();
    // Quote 1 is the one the parent saved first in its store; without it there would be nothing to
    // copy.
    Quote quote = *AppDb::instance().quote(1);
    // Said only once the store is open, so that the parent's kill falls in the loop and not in the
    // start-up. The flush is needed because output to a pipe is held back in a buffer.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        // A quote is billed once: each invoice bills a copy of its own.
        quote.id.reset();
        // Without an id the quote is saved as a new one. Billing the same quote twice would be
        // refused, and that exception would end the child before it is killed.
        AppDb::instance().saveQuote(quote);
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        InvoiceDb::instance().issue(*draft.id, 30);
        // Each round takes one invoice number and one credit note number, so the kill can
        // interrupt either series. The note is for 1, well within the invoice's 1 276.
        InvoiceDb::instance().addCreditNote(*draft.id, 1, QStringLiteral("Geste commercial"));
    }
}

QStringList numbersOf(const QString &table)
{
    // Drafts have an empty number and are left out. The order is that of creation, which need not
    // be that of the numbers, since a draft may be issued later than a newer one. A table name
    // cannot be a bound parameter, so it is put into the text; callers pass fixed names.
    QStringList numbers;
    for (const ColumnMap &row : AppDb::instance().query(
             QStringLiteral("SELECT number FROM %1 WHERE number <> '' ORDER BY id").arg(table)))
        numbers << row.value(QStringLiteral("number")).toString();
    return numbers;
}

} // namespace

// Invoices made from quotes, issued, paid and credited, as the store keeps
// them: amounts to the cent, derived statuses, gapless numbers, refusals.
class TestInvoiceDb : public velmor::test::StoreTestCase
{
    Q_OBJECT

public:
    TestInvoiceDb()
        : StoreTestCase(pinnedNow)
    {
    }

private slots:
    // What each invoice of a quote bills before tax and in tax: a deposit
    // the same share of the quote's net and tax, the balance the rest, so
    // that together they bill the quote to the cent.
    void taxIsSplitLikeTheQuote_data()
    {
        // These columns are read by taxIsSplitLikeTheQuote(), which issues the steps in `invoices`
        // in turn and compares the last invoice with `expected`.
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("taxPercent");
        // "whole", "30%", "500" (an amount): deposits issued in this order;
        // "balance" last issues the balance.
        QTest::addColumn<QStringList>("invoices");
        // Net, tax and total of the last invoice.
        QTest::addColumn<QList<double>>("expected");

        QTest::newRow("whole") << "USD" << 16.0 << QStringList {"whole"}
                               << QList<double> {1100, 176, 1276};
        // 30 % of 1 100 is 330 and 30 % of 176 is 52.80; together they make 382.80, which is 30 %
        // of 1 276.
        QTest::newRow("deposit of 30 %")
            << "USD" << 16.0 << QStringList {"30%"} << QList<double> {330, 52.8, 382.8};
        // Going back from a total: the tax is 500 × 176 / 1 276 = 68.9655, rounded to 68.97, and
        // the net is the remainder, 431.03.
        QTest::newRow("deposit of an amount, its cent in the tax")
            << "USD" << 16.0 << QStringList {"500"} << QList<double> {431.03, 68.97, 500};
        // Total and tax are rounded and the net is their difference: 425.33 - 58.67 = 366.66.
        // Rounding the net on its own would give 366.67, and the parts would exceed the total by a
        // cent.
        QTest::newRow("deposit of a third")
            << "USD" << 16.0 << QStringList {"33.333333%"} << QList<double> {366.66, 58.67, 425.33};
        // The same rule without decimals: 425 in all and 59 of tax leave 366. A net rounded on its
        // own would be 367 and make 426 with the tax.
        QTest::newRow("francs have no cents")
            << "XAF" << 16.0 << QStringList {"33.333333%"} << QList<double> {366, 59, 425};
        QTest::newRow("an untaxed quote")
            << "USD" << 0.0 << QStringList {"30%"} << QList<double> {330, 0, 330};
        // The balance is what the deposits left: 338.97 net and 54.23 of tax, 393.20 in all. It is
        // found by subtraction, so the cents rounded in the deposits end up in it.
        QTest::newRow("balance after two deposits")
            << "USD" << 16.0 << QStringList {"30%", "500", "balance"}
            << QList<double> {1100 - 330 - 431.03, 176 - 52.8 - 68.97, 1276 - 382.8 - 500};
        QTest::newRow("balance after a deposit of 90 %")
            << "USD" << 16.0 << QStringList {"90%", "balance"} << QList<double> {110, 17.6, 127.6};
        // The balance takes the rounded deposit off the quote: 734 net and 117 of tax make 851,
        // and 851 + 425 is the full 1 276.
        QTest::newRow("balance in francs after a third")
            << "XAF" << 16.0 << QStringList {"33.333333%", "balance"}
            << QList<double> {1100 - 366, 176 - 59, 1276 - 425};
    }

    void taxIsSplitLikeTheQuote()
    {
        QFETCH(QString, currency);
        QFETCH(double, taxPercent);
        QFETCH(QStringList, invoices);
        QFETCH(QList<double>, expected);
        Quote quote = quoteOfAThousand(currency);
        quote.taxPercent = taxPercent;
        // Saved a second time so that the stored quote has the row's tax rate and not the 16 % it
        // was first saved with.
        AppDb::instance().saveQuote(quote);

        Invoice invoice;
        for (const QString &what : invoices) {
            // Steps are told apart by their text: two fixed words, a number ending in `%` for a
            // share, and otherwise an amount. "30%" loses its last character and becomes 30.
            if (what == "whole" || what == "balance")
                invoice = issued(InvoiceDb::draftFrom(
                    quote, what == "whole" ? InvoiceKind::whole : InvoiceKind::balance));
            else if (what.endsWith('%'))
                invoice = issued(
                    InvoiceDb::depositFrom(quote, AmountMode::percent, what.chopped(1).toDouble()));
            else
                invoice
                    = issued(InvoiceDb::depositFrom(quote, AmountMode::amount, what.toDouble()));
        }

        // The expected values are rounded too, because differences such as 1100 - 330 - 431.03
        // carry a binary tail that the invoice's amounts do not have.
        const int decimals = quote.decimals();
        QCOMPARE(invoice.net(), rounded(decimals, expected.at(0)));
        QCOMPARE(invoice.tax(), rounded(decimals, expected.at(1)));
        QCOMPARE(invoice.amount(), rounded(decimals, expected.at(2)));
        // As stored, and as it reads back.
        QCOMPARE(accountOf(invoice).amount, invoice.amount());
        // Read back from the store, to show that the split into net and tax survives saving and is
        // not merely right in memory.
        const Invoice stored = *InvoiceDb::instance().invoice(*invoice.id);
        QCOMPARE(stored.net(), invoice.net());
        QCOMPARE(stored.tax(), invoice.tax());
        QCOMPARE(invoice.body.currency, currency);
        QCOMPARE(invoice.body.clientName, QStringLiteral("Établissements Kasongo"));
        // After a balance the quote must come out even: what its invoices bill equals its total,
        // and nothing is left to bill.
        if (invoices.last() == "balance") {
            const QuoteBilling billing = InvoiceDb::instance().billingOf(*quote.id);
            QCOMPARE(billing.invoiced, quote.total());
            QCOMPARE(*billing.leftToBill(), 0.0);
        }
    }

    // A credit note takes back net and tax as its invoice bills them; its
    // notes together take back the invoice's tax to the cent, and a balance
    // deducts a deposit less what its credit notes took back.
    void creditNotesSplitLikeTheirInvoice()
    {
        const Quote quote = quoteOfAThousand();
        const Invoice deposit = issued(InvoiceDb::depositFrom(quote, AmountMode::percent, 30));
        const CreditNote first
            = InvoiceDb::instance().addCreditNote(*deposit.id, 100, QStringLiteral("Remise"));
        QCOMPARE(first.tax, 13.79); // 100 × 52,80 / 382,80
        QCOMPARE(first.net(), 86.21);
        // Reads the note again from the store, since `first` is only what the call returned.
        QCOMPARE(InvoiceDb::instance().creditNotes(*deposit.id).first().tax, 13.79);

        // Issued after the credit note, so the deposit counts for 382.80 - 100 = 282.80, of which
        // 52.80 - 13.79 = 39.01 is tax. The balance is then 993.20: 856.21 net and 136.99 of tax.
        const Invoice balance = issued(InvoiceDb::draftFrom(quote, InvoiceKind::balance));
        QCOMPARE(balance.deducted, 282.8);
        QCOMPARE(balance.deductedTax, 52.8 - 13.79);
        QCOMPARE(balance.net(), 1100 - (330 - 86.21));
        QCOMPARE(balance.tax(), rounded(2, 176 - (52.8 - 13.79)));
        QCOMPARE(balance.amount(), 1276 - 282.8);
        // The invoice lists each deposit it deducts with its number, date, net and tax, already
        // less the credit note: 330 - 86.21 = 243.79, and 39.01.
        QCOMPARE(balance.deductions,
                 QList<Deduction>({{deposit.body.number, pinnedNow.date(), 243.79, 39.01}}));

        // 282.80 is all that the deposit still bills. The two notes' taxes, 13.79 and 39.01, must
        // add up to exactly 52.80, and with nothing left to bill the deposit counts as cancelled.
        const CreditNote rest
            = InvoiceDb::instance().addCreditNote(*deposit.id, 282.8, QStringLiteral("Annulation"));
        QCOMPARE(first.tax + rest.tax, 52.8);
        QCOMPARE(accountOf(deposit).status(pinnedNow.date()), InvoiceStatus::cancelled);
    }

    // What the issued invoices of a quote bill never exceeds its total:
    // checked inside the transaction that issues, whatever was offered.
    void aQuoteIsBilledOnce_data()
    {
        // The steps are those read by draftOf in the test, plus "credit N", which credits the
        // invoice issued just before it.
        QTest::addColumn<QStringList>("before"); // issued first, in order
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("refusal"); // empty: issued

        // The first place takes the total of the refused invoice, the second what the quote still
        // allows.
        const QString beyond = QStringLiteral(
            "Cette facture (%1) dépasse ce qui reste à facturer du devis DEV-2026-0007 (%2).");
        const QString full = QStringLiteral("Le devis DEV-2026-0007 est déjà entièrement facturé.");
        // 1 000 + 276 is exactly the 1 276 of the quote: reaching the limit is allowed, and one
        // cent more, two rows down, is not.
        QTest::newRow("a deposit of the rest") << QStringList {"1000"} << "276" << QString();
        // A percentage is a share of the whole quote, not of the rest: 30 % of 1 276 is 382.80,
        // more than the 276 left.
        QTest::newRow("a deposit beyond the rest, in percent")
            << QStringList {"1000"} << "30%" << beyond.arg("382,80 USD", "276,00 USD");
        QTest::newRow("a deposit beyond the rest, as an amount")
            << QStringList {"1000"} << "276.01" << beyond.arg("276,01 USD", "276,00 USD");
        // With nothing left the refusal has its own wording, without amounts.
        QTest::newRow("a deposit after the whole quote") << QStringList {"whole"} << "10" << full;
        QTest::newRow("the whole quote after a deposit")
            << QStringList {"10"} << "whole" << beyond.arg("1 276,00 USD", "1 266,00 USD");
        QTest::newRow("a second balance") << QStringList {"10", "balance"} << "balance" << full;
        // Crediting 100 of the 1 276 lets the quote be billed again for 100, and the next row
        // shows that it is for no more than that.
        QTest::newRow("a credit note frees room")
            << QStringList {"whole", "credit 100"} << "100" << QString();
        QTest::newRow("beyond the room it freed") << QStringList {"whole", "credit 100"} << "100.01"
                                                  << beyond.arg("100,01 USD", "100,00 USD");
    }

    void aQuoteIsBilledOnce()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, then);
        QFETCH(QString, refusal);
        const Quote quote = quoteOfAThousand();
        // Builds a draft only when called, so a balance reflects what has been issued up to that
        // step.
        const auto draftOf = [&quote](const QString &what) {
            if (what == "whole")
                return InvoiceDb::draftFrom(quote, InvoiceKind::whole);
            if (what == "balance")
                return InvoiceDb::draftFrom(quote, InvoiceKind::balance);
            if (what.endsWith('%'))
                return InvoiceDb::depositFrom(quote, AmountMode::percent,
                                              what.chopped(1).toDouble());
            return InvoiceDb::depositFrom(quote, AmountMode::amount, what.toDouble());
        };
        qint64 last = 0;
        for (const QString &what : before) {
            // "credit 100" is not an invoice: mid(7) skips the word and its blank, and the note
            // goes to the last invoice issued.
            if (what.startsWith("credit "))
                InvoiceDb::instance().addCreditNote(last, what.mid(7).toDouble(), "Remise");
            else
                last = *issued(draftOf(what)).id;
        }
        const QStringList numbersBefore = numbersOf("invoices");

        Invoice draft = draftOf(then);
        // Saving a draft that bills too much is accepted; the limit is applied when it is issued.
        InvoiceDb::instance().saveDraft(draft);
        // The leading `::` is needed because QFETCH has declared a local string named `refusal`,
        // which hides the function.
        QCOMPARE(::refusal([&] { InvoiceDb::instance().issue(*draft.id, 30); }), refusal);
        // The rows that are accepted all bill exactly the rest, so nothing may remain. For the
        // others the list of numbers must be as it was, which shows that a refusal uses none up.
        if (refusal.isEmpty())
            QCOMPARE(*InvoiceDb::instance().billingOf(*quote.id).leftToBill(), 0.0);
        else
            QCOMPARE(numbersOf("invoices"), numbersBefore); // nothing numbered
    }

    // An invoice is numbered only once it shows what it must: the client's
    // name, the seller's name and legal mentions, one currency per quote.
    void issuingRefusesWhatAnInvoiceMustShow_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("refusal");
        const QString legal = QStringLiteral("RCCM CD/KIN/24-B-01234");
        const QString mentions
            = QStringLiteral("les mentions légales : RCCM, Id. Nat., N° Impôt (Paramètres)");
        QTest::newRow("complete") << "Jean Dupont"
                                  << "Velmor Électricité" << legal << QString();
        // A name made of blanks counts as missing, just like an empty one.
        QTest::newRow("no client") << "  "
                                   << "Velmor Électricité" << legal
                                   << "Pour émettre la facture, indiquez le nom du client.";
        QTest::newRow("no legal mentions")
            << "Jean Dupont"
            << "Velmor Électricité"
            << "" << QStringLiteral("Pour émettre la facture, indiquez %1.").arg(mentions);
        // All that is missing is named in one message, joined by a comma and a final "et", so the
        // user need not try again for each item.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << QStringLiteral("Pour émettre la facture, indiquez le nom du "
                                                   "client, le nom de l'entreprise (Paramètres) "
                                                   "et %1.")
                                        .arg(mentions);
    }

    void issuingRefusesWhatAnInvoiceMustShow()
    {
        QFETCH(QString, client);
        QFETCH(QString, companyName);
        QFETCH(QString, legal);
        QFETCH(QString, refusal);
        // The seller comes from the settings and the client from the invoice itself, so the first
        // two columns are applied in different places.
        Settings::instance().set(QStringLiteral("company_name"), companyName);
        Settings::instance().set(QStringLiteral("company_legal"), legal);
        Invoice draft = InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole);
        draft.body.clientName = client;
        InvoiceDb::instance().saveDraft(draft);

        QCOMPARE(::refusal([&] { InvoiceDb::instance().issue(*draft.id, 30); }), refusal);
        // A refused invoice must still be a draft in the store, which is read again here.
        QCOMPARE(InvoiceDb::instance().invoice(*draft.id)->isDraft(), !refusal.isEmpty());
        // A series gets its counter row with its first number. No row after a refusal means that
        // the number taken was undone along with the rest.
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM number_counters").toInt(),
                 refusal.isEmpty() ? 1 : 0);
    }

    // A balance in another currency than its deposits would deduct dollars
    // as francs: refused.
    void aQuoteIsBilledInOneCurrency()
    {
        const Quote quote = quoteOfAThousand();
        // This issued deposit fixes the currency of the quote's invoices as USD.
        issued(InvoiceDb::depositFrom(quote, AmountMode::percent, 30));
        Invoice balance = InvoiceDb::draftFrom(quote, InvoiceKind::balance);
        balance.body.currency = QStringLiteral("CDF");
        // The draft may be saved in francs; the mismatch is refused on issuing, where the invoices
        // already issued are known.
        InvoiceDb::instance().saveDraft(balance);
        QCOMPARE(refusal([&] { InvoiceDb::instance().issue(*balance.id, 30); }),
                 QStringLiteral("Les factures déjà émises de ce devis sont en USD : celle-ci doit "
                                "l'être aussi (choisissez USD dans « Autre devise… »)."));
    }

    // The whole quote converted to francs bills it in francs: its total in
    // dollars does not bound it.
    void aQuoteBilledInAnotherCurrency()
    {
        Invoice whole = InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole);
        whole.body.currency = QStringLiteral("CDF");
        // 3 572 000 plus 10 % labour is 3 929 200, and 16 % tax makes it 4 557 872. That is far
        // above 1 276, yet it is accepted because the quote's total is in another currency and no
        // other invoice of this quote has been issued.
        whole.body.items = {line(QStringLiteral("Installation"), 1, 3572000)};
        QCOMPARE(issued(whole).amount(), 4557872.0); // labour 10 %, tax 16 %
    }

    // A quote with invoices keeps them: its deletion is refused naming them.
    void aQuoteWithInvoicesIsNotDeleted()
    {
        const Quote quote = quoteOfAThousand();
        issued(InvoiceDb::depositFrom(quote, AmountMode::percent, 30));
        // A draft has no number to be named by, so the message below lists it as "un brouillon"
        // after the issued deposit.
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::balance);
        InvoiceDb::instance().saveDraft(draft);
        QCOMPARE(refusal([&] { AppDb::instance().deleteQuote(*quote.id); }),
                 QStringLiteral("Ce devis ne peut pas être supprimé : il est facturé "
                                "(FAC-2026-0001, un brouillon)."));
        QVERIFY(AppDb::instance().quote(*quote.id));
        // The counterpart: a quote with no invoice is deleted, so it is the invoices that block
        // the first one.
        const Quote unbilled = quoteOfAThousand();
        AppDb::instance().deleteQuote(*unbilled.id);
        QVERIFY(!AppDb::instance().quote(*unbilled.id));
    }

    // A paid invoice is corrected by a credit note; what was paid beyond
    // what it then bills is refunded, so nothing owed is ever negative.
    void aCreditNoteOnAPaidInvoiceRefunds()
    {
        const Invoice invoice
            = issued(InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole));
        // Not const, because addPayment() writes the id and the receipt number into it; both are
        // used below.
        Payment paid = payment(*invoice.id, 1276);
        InvoiceDb::instance().addPayment(paid);
        QCOMPARE(paid.number, QStringLiteral("REC-2026-0001"));

        // The invoice was fully paid. After 276 is credited it bills 1 000, so 276 of the 1 276
        // received has to go back, by the method given as the last argument.
        const CreditNote note = InvoiceDb::instance().addCreditNote(
            *invoice.id, 276, QStringLiteral("Travaux non réalisés"), PaymentMethod::mobileMoney);
        QCOMPARE(note.refund, 276.0);
        QCOMPARE(note.tax, 38.07); // 276 × 176 / 1 276, to the cent
        // A refund is stored as a payment with a negative amount, so that adding up the payments
        // gives what was really kept: 1 276 - 276 = 1 000. It names the credit note as its
        // reference and has no receipt number.
        const QList<Payment> payments = InvoiceDb::instance().payments(*invoice.id);
        QCOMPARE(payments.size(), 2);
        QVERIFY(payments.last().isRefund());
        QCOMPARE(payments.last().amount, -276.0);
        QCOMPARE(payments.last().method, PaymentMethod::mobileMoney);
        QCOMPARE(payments.last().reference, note.number);
        QCOMPARE(payments.last().number, QString());
        const InvoiceAccount account = accountOf(invoice);
        QCOMPARE(account.paid, 1000.0);
        QCOMPARE(account.remaining(), 0.0);
        // Paid and not cancelled: the credit covers only part of the invoice, and the rest is
        // settled.
        QCOMPARE(account.status(pinnedNow.date()), InvoiceStatus::paid);

        // Beyond what the invoice still bills, refused.
        QCOMPARE(
            refusal([&] { InvoiceDb::instance().addCreditNote(*invoice.id, 1000.01, "Erreur"); }),
            QStringLiteral("L'avoir dépasse ce que la facture facture encore (1 000,00 USD)."));
        // The refunded account keeps its payments.
        QCOMPARE(refusal([&] { InvoiceDb::instance().deletePayment(*paid.id); }),
                 QStringLiteral("Un remboursement a été fait sur cette facture : ses paiements ne "
                                "peuvent plus être supprimés."));
        // Receipts are numbered apart from the invoices, without gaps.
        const Invoice other = issued(InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole));
        // The refund took no receipt number, so the next payment received gets 0002 even though
        // two payments were stored before it.
        Payment next = payment(*other.id, 10);
        InvoiceDb::instance().addPayment(next);
        QCOMPARE(next.number, QStringLiteral("REC-2026-0002"));
    }

    void issuingNumbersDatesAndFreezes()
    {
        Settings::instance().set(QStringLiteral("company_name"), QStringLiteral("Velmor"));
        const Quote quote = quoteOfAThousand();
        Invoice first = issued(InvoiceDb::draftFrom(quote, InvoiceKind::whole));
        // Billed from a second quote, because the first is already billed in full. Whole invoices
        // and deposits share one series.
        Invoice second = issued(InvoiceDb::depositFrom(quoteOfAThousand(), AmountMode::amount, 10));

        QCOMPARE(first.body.number, QStringLiteral("FAC-2026-0001"));
        QCOMPARE(second.body.number, QStringLiteral("FAC-2026-0002"));
        QCOMPARE(first.body.date, pinnedNow);
        // 5 March plus 30 days is 4 April.
        QCOMPARE(first.dueDate, QDate(2026, 4, 4));
        // The stored invoice reads back as issued.
        QCOMPARE(*InvoiceDb::instance().invoice(*first.id), first);

        // An issued invoice no longer changes and is not deleted.
        Invoice edited = first;
        // Changes a copy, so that `first` can still be compared with the stored invoice once the
        // three refusals are over.
        edited.body.items.first().unitPrice = 1;
        QCOMPARE(refusal([&] { InvoiceDb::instance().saveDraft(edited); }),
                 QStringLiteral("Une facture émise ne peut plus être modifiée : faites un avoir."));
        QCOMPARE(refusal([&] { InvoiceDb::instance().deleteDraft(*first.id); }),
                 QStringLiteral("Une facture émise ne peut pas être supprimée : faites un avoir."));
        // Issuing again must be refused, or the invoice would take a second number.
        QCOMPARE(refusal([&] { InvoiceDb::instance().issue(*first.id, 30); }),
                 QStringLiteral("Cette facture est déjà émise."));
        QCOMPARE(*InvoiceDb::instance().invoice(*first.id), first);

        // A draft is deleted, lines and all; the next number follows on.
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        // The quote is already billed in full, but a draft bills nothing yet, so it can be saved.
        // Deleting it leaves no gap because it never had a number.
        InvoiceDb::instance().saveDraft(draft);
        InvoiceDb::instance().deleteDraft(*draft.id);
        QVERIFY(!InvoiceDb::instance().invoice(*draft.id));
        // Counted in the table itself, since lines left behind by a deleted invoice could no
        // longer be seen through it.
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ?",
                                   {*draft.id})
                     .toInt(),
                 0);

        // A new year starts a new series.
        Clock::setNowForTesting(QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
        // The year is part of the series: with the clock in 2027 counting starts again at 0001,
        // although the 2026 series had reached 0002.
        QCOMPARE(issued(InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole)).body.number,
                 QStringLiteral("FAC-2027-0001"));
        // An empty invoice asks nothing and is not issued.
        Invoice empty;
        // The client's name is filled in so that the refusal can only be about the missing lines
        // and not about the name.
        empty.body.clientName = QStringLiteral("Jean Dupont");
        InvoiceDb::instance().saveDraft(empty);
        QCOMPARE(refusal([&] { InvoiceDb::instance().issue(*empty.id, 30); }),
                 QStringLiteral("Cette facture ne demande rien : ajoutez une ligne avant de "
                                "l'émettre."));
        QVERIFY(InvoiceDb::instance().invoice(*empty.id)->isDraft());
    }

    void statusesFollowPaymentsCreditsAndTheDay()
    {
        const Quote quote = quoteOfAThousand();
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        const QDate today = pinnedNow.date();
        // A draft bills nothing yet: its status is its own and nothing remains to be paid on it,
        // whatever its lines add up to.
        QCOMPARE(accountOf(draft).status(today), InvoiceStatus::draft);
        QCOMPARE(accountOf(draft).remaining(), 0.0);
        QCOMPARE(refusal([&] {
                     Payment early = payment(*draft.id, 10);
                     InvoiceDb::instance().addPayment(early);
                 }),
                 QStringLiteral("Émettez d'abord la facture."));

        // The same stored draft is now issued and keeps its id, so the tests before and after this
        // line look at one invoice.
        const Invoice invoice = issued(draft);
        QCOMPARE(accountOf(invoice).status(today), InvoiceStatus::issued);
        // The status is worked out for the day given and is not stored: due on 4 April, the
        // invoice is late on the 5th without anything having been written.
        QCOMPARE(accountOf(invoice).status(QDate(2026, 4, 5)), InvoiceStatus::late);

        // 276 of 1 276 leaves a round 1 000, the amount that the refusal below quotes.
        Payment first = payment(*invoice.id, 276);
        InvoiceDb::instance().addPayment(first);
        QCOMPARE(accountOf(invoice).status(today), InvoiceStatus::partlyPaid);
        QCOMPARE(accountOf(invoice).remaining(), 1000.0);

        // More than what remains is refused and stores nothing.
        QCOMPARE(refusal([&] {
                     // One cent above the 1 000 that remains, to test the limit itself.
                     Payment over = payment(*invoice.id, 1000.01);
                     InvoiceDb::instance().addPayment(over);
                 }),
                 QStringLiteral("Ce paiement dépasse le reste à payer (1 000,00 USD)."));
        QCOMPARE(refusal([&] {
                     // Zero is refused, so an ordinary payment cannot be empty; refunds are stored
                     // by addCreditNote() instead.
                     Payment nothing = payment(*invoice.id, 0);
                     InvoiceDb::instance().addPayment(nothing);
                 }),
                 QStringLiteral("Le montant doit être supérieur à zéro."));
        // Still the one payment of 276: neither of the refused ones was stored.
        QCOMPARE(InvoiceDb::instance().payments(*invoice.id).size(), 1);

        // A credit note lowers what is owed.
        const CreditNote note
            = InvoiceDb::instance().addCreditNote(*invoice.id, 100, QStringLiteral("Remise"));
        // Credit notes have a series of their own and start at 0001, whatever number the invoices
        // have reached. The 100 credited takes the rest from 1 000 to 900.
        QCOMPARE(note.number, QStringLiteral("AV-2026-0001"));
        QCOMPARE(accountOf(invoice).remaining(), 900.0);
        // The reason may not be blank: spaces alone are refused.
        QCOMPARE(refusal([&] { InvoiceDb::instance().addCreditNote(*invoice.id, 5, "  "); }),
                 QStringLiteral("Indiquez le motif de l'avoir."));

        Payment rest = payment(*invoice.id, 900);
        InvoiceDb::instance().addPayment(rest);
        // 1 June is well past the due date: once an invoice is settled, paid takes precedence over
        // late.
        QCOMPARE(accountOf(invoice).status(QDate(2026, 6, 1)), InvoiceStatus::paid);
        QCOMPARE(accountOf(invoice).remaining(), 0.0);

        // A payment deleted owes again.
        InvoiceDb::instance().deletePayment(*rest.id);
        // Only the 276 is left as paid, so the status goes back by itself. This payment may be
        // deleted because no refund was made on the invoice.
        QCOMPARE(accountOf(invoice).status(today), InvoiceStatus::partlyPaid);

        // Credited in full: cancelled.
        const Invoice other
            = issued(InvoiceDb::depositFrom(quoteOfAThousand(), AmountMode::amount, 250));
        InvoiceDb::instance().addCreditNote(*other.id, 250, QStringLiteral("Annulation"));
        // Long past the due date, a fully credited invoice is cancelled and neither late nor paid.
        QCOMPARE(accountOf(other).status(QDate(2027, 1, 1)), InvoiceStatus::cancelled);
        QCOMPARE(accountOf(other).remaining(), 0.0);
    }

    void theListFiltersSearchesAndPages()
    {
        const Quote quote = quoteOfAThousand();
        // Issued on 5 March, due on 4 April.
        const Invoice paid = issued(InvoiceDb::depositFrom(quote, AmountMode::amount, 100));
        // Settles the first deposit in full, so that the list has one paid invoice to filter.
        Payment all = payment(*paid.id, 100);
        InvoiceDb::instance().addPayment(all);
        const Invoice owed = issued(InvoiceDb::depositFrom(quote, AmountMode::amount, 200));
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::balance);
        InvoiceDb::instance().saveDraft(draft);
        // The clock moves past 4 April, which makes the unpaid 200 late. The 300 issued next is
        // dated 20 April and not yet due, so the late filter can tell the two apart.
        Clock::setNowForTesting(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
        const Invoice recent = issued(InvoiceDb::depositFrom(quote, AmountMode::amount, 300));

        // Lists what a filter and a search find, in the order of the list. With no starting
        // invoice and a limit of -1 the whole list comes back as one page. Drafts have no number
        // and appear as "brouillon".
        const auto numbers = [](InvoiceFilter filter, const QString &search = {}) {
            QStringList found;
            for (const InvoiceAccount &account :
                 InvoiceDb::instance().invoicesPage(search, filter, std::nullopt, -1))
                found << (account.invoice.isDraft() ? QStringLiteral("brouillon")
                                                    : account.invoice.body.number);
            return found;
        };
        // Newest first by creation: the draft was made after the second deposit and before the
        // third, and keeps that place without having a number.
        QCOMPARE(numbers(InvoiceFilter::all),
                 QStringList({"FAC-2026-0003", "brouillon", "FAC-2026-0002", "FAC-2026-0001"}));
        // What is to be collected covers late invoices and those not yet due, but neither drafts
        // nor paid ones.
        QCOMPARE(numbers(InvoiceFilter::toCollect),
                 QStringList({"FAC-2026-0003", "FAC-2026-0002"}));
        QCOMPARE(numbers(InvoiceFilter::late), QStringList {"FAC-2026-0002"});
        QCOMPARE(numbers(InvoiceFilter::paid), QStringList {"FAC-2026-0001"});
        // The search ignores accents and case: "etablissements" finds "Établissements Kasongo",
        // the client of all four, the draft included.
        QCOMPARE(numbers(InvoiceFilter::all, QStringLiteral("etablissements")).size(), 4);
        QCOMPARE(numbers(InvoiceFilter::all, QStringLiteral("0002")),
                 QStringList {"FAC-2026-0002"});

        const QList<InvoiceAccount> firstPage
            = InvoiceDb::instance().invoicesPage({}, InvoiceFilter::all, std::nullopt, 2);
        QCOMPARE(firstPage.size(), 2);
        // The next page starts after the id of the last invoice shown, not at a count of rows.
        // That invoice is the draft here, so paging must not depend on a number.
        const QList<InvoiceAccount> nextPage = InvoiceDb::instance().invoicesPage(
            {}, InvoiceFilter::all, firstPage.last().invoice.id, 2);
        QCOMPARE(nextPage.first().invoice.body.number, QStringLiteral("FAC-2026-0002"));

        const QDate today = Clock::now().date();
        // 200 + 300 is still owed, of which the 200 is late. The draft and the paid deposit add
        // nothing.
        QCOMPARE(InvoiceDb::receivables(AppDb::instance(), today),
                 QList<Receivable>({{QStringLiteral("USD"), 500, 200}}));
        // 42 is the client set by quoteOfAThousand(); client 7 below has no invoices and gets an
        // empty list, not a zero.
        QCOMPARE(InvoiceDb::instance().owedBy(42, today),
                 QList<Receivable>({{QStringLiteral("USD"), 500, 200}}));
        QCOMPARE(InvoiceDb::instance().owedBy(7, today), QList<Receivable>());

        const QuoteBilling billing = InvoiceDb::instance().billingOf(*quote.id);
        QCOMPARE(billing.drafts, 1);
        QCOMPARE(billing.wholeOrBalance, 1); // the balance's draft; deposits are not
        QCOMPARE(billing.issued, 3);
        // 100 + 200 + 300: the draft of the balance counts among the drafts but not in what is
        // invoiced.
        QCOMPARE(billing.invoiced, 600.0);
        QCOMPARE(billing.received, 100.0);
        QCOMPARE(billing.deposits.total(), 600.0);
        Q_UNUSED(owed);
        Q_UNUSED(recent);
    }

    // A page of the client list asks once for all its clients: each one that
    // owes something gets its sums per currency, the others nothing.
    void whatAPageOfClientsOwes()
    {
        // quoteOfAThousand() has already saved the quote for client 42. Saving it again under the
        // same id moves it to the wanted client, which its invoices then take over.
        const auto quoteFor = [](qint64 clientId, const QString &currency) {
            Quote quote = quoteOfAThousand(currency);
            quote.clientId = clientId;
            AppDb::instance().saveQuote(quote);
            return quote;
        };
        // Client 1: 300 USD late, 1 276 USD not yet due, 50 000 CDF; client 2
        // paid everything; client 3 owes 100 USD but is not on the page.
        issued(InvoiceDb::depositFrom(quoteFor(1, "USD"), AmountMode::amount, 300));
        // A second currency for the same client: it must be kept as a sum of its own and not added
        // to the dollars.
        issued(InvoiceDb::depositFrom(quoteFor(1, "CDF"), AmountMode::amount, 1000));
        const Invoice settled
            = issued(InvoiceDb::depositFrom(quoteFor(2, "USD"), AmountMode::amount, 100));
        Payment all = payment(*settled.id, 100);
        InvoiceDb::instance().addPayment(all);
        issued(InvoiceDb::depositFrom(quoteFor(3, "USD"), AmountMode::amount, 100));
        // Moves the clock past 4 April, so what was issued above and is unpaid is now late. The 1
        // 276 issued after this line is not yet due.
        Clock::setNowForTesting(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
        issued(InvoiceDb::draftFrom(quoteFor(1, "USD"), InvoiceKind::whole));
        // A draft for the client who has paid everything: it must not make him owe anything.
        Invoice draft = InvoiceDb::draftFrom(quoteFor(2, "USD"), InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);

        const QDate today = Clock::now().date();
        // Client 2 has paid and client 4 has no invoices, so both are missing from the result.
        // Client 3 owes 100 but is not asked for and must not appear either.
        const QHash<qint64, QList<Receivable>> owed
            = InvoiceDb::instance().owedByClients({1, 2, 4}, today);
        QCOMPARE(owed.keys(), QList<qint64> {1});
        // One entry per currency, CDF before USD. In dollars 300 + 1 276 makes 1 576, of which the
        // 300 is late; the 1 000 CDF is late altogether.
        QCOMPARE(owed.value(1),
                 QList<Receivable>(
                     {{QStringLiteral("CDF"), 1000, 1000}, {QStringLiteral("USD"), 1576, 300}}));
        // The query for a page and the one for a single client must agree.
        QCOMPARE(owed.value(1), InvoiceDb::instance().owedBy(1, today));
        // A page without clients must give an empty result and not a failing query.
        QVERIFY(InvoiceDb::instance().owedByClients({}, today).isEmpty());
    }

    // A store written before the invoices opens and gains their tables; its
    // own version stays as it was.
    void aFileWithoutTheInvoiceTablesGainsThem()
    {
        AppDb &db = AppDb::instance();
        const Quote quote = quoteOfAThousand();
        // Takes the store back to the state before invoices. Tables whose rows refer to an invoice
        // go before `invoices` itself, and the counters go too, so numbering starts afresh.
        for (const QString &table : {"invoice_lines", "credit_notes", "payments", "number_counters",
                                     "invoices", "added_tables", "record_revisions"})
            db.execute(QStringLiteral("DROP TABLE ") + table);
        // Opening the same store again is what creates the missing tables.
        db.initAt(store().address());

        // The added tables have a version of their own, in `added_tables`, so the version of the
        // main schema must not move when they are created.
        QCOMPARE(db.dialect().schemaVersion(db), AppDb::schemaVersion);
        QCOMPARE(TempStore::scalar("SELECT version FROM added_tables").toInt(),
                 AppDb::addedTablesVersion);
        // Billing the quote saved before the tables were dropped shows that the older data is
        // still there and that the new tables work.
        QCOMPARE(issued(InvoiceDb::draftFrom(quote, InvoiceKind::whole)).body.number,
                 QStringLiteral("FAC-2026-0001"));
        // Opening once more must change nothing: still one version row, and the invoice just
        // issued is kept.
        db.initAt(store().address());
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM added_tables").toInt(), 1);
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM invoices").toInt(), 1);
    }

    // A file with the first invoice tables keeps its invoices and payments
    // and gains the indexes of what is owed in place of the plain ones.
    void aFileWithTheFirstInvoiceTablesGainsTheirIndexes()
    {
        if (store().address().isServer())
            QSKIP("Only files were written with the first invoice tables.");
        AppDb &db = AppDb::instance();
        const Invoice invoice
            = issued(InvoiceDb::draftFrom(quoteOfAThousand(), InvoiceKind::whole));
        Payment paid = payment(*invoice.id, 276);
        InvoiceDb::instance().addPayment(paid);
        // From here to the version update, the file is taken back to the layout of the first
        // invoice tables: newer indexes, the newer table and newer columns go, and the two plain
        // indexes come back.
        for (const QString &index : {"idx_payments_invoice_amount",
                                     "idx_credit_notes_invoice_amount", "idx_invoices_owed"})
            db.execute(QStringLiteral("DROP INDEX ") + index);
        db.execute(QStringLiteral("CREATE INDEX idx_payments_invoice ON payments(invoice_id)"));
        db.execute(
            QStringLiteral("CREATE INDEX idx_credit_notes_invoice ON credit_notes(invoice_id)"));
        db.execute(QStringLiteral("DROP TABLE record_revisions"));
        // Must go before the columns: SQLite refuses to drop a column that an index uses, and
        // `payments.number` is dropped below.
        db.execute(QStringLiteral("DROP INDEX idx_payments_number"));
        // The first pair spells out its type so that the list has one; the entries after it are
        // built as the same type.
        for (const auto &[table, column] : {std::pair {"invoices", "deposit_tax"},
                                            {"invoices", "deducted_tax"},
                                            {"invoices", "deductions"},
                                            {"invoices", "seller"},
                                            {"credit_notes", "tax"},
                                            {"credit_notes", "refund"},
                                            {"credit_notes", "seller"},
                                            {"payments", "number"},
                                            {"payments", "seller"}})
            db.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        // The version tells the next opening how much to add. Left at the current one, the tables
        // would be taken as up to date and the dropped columns would stay missing.
        db.execute(QStringLiteral("UPDATE added_tables SET version = 1"));
        db.initAt(store().address());

        QCOMPARE(TempStore::scalar("SELECT version FROM added_tables").toInt(),
                 AppDb::addedTablesVersion);
        // Joins the index names, sorted, into one text, so that an index too many is noticed as
        // well as a missing one. The plain `idx_payments_invoice` and `idx_credit_notes_invoice`
        // are not expected: the upgrade has to remove them.
        QCOMPARE(TempStore::scalar("SELECT group_concat(name, ' ') FROM (SELECT name FROM "
                                   "sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' "
                                   "AND (tbl_name IN ('payments', 'credit_notes') OR name = "
                                   "'idx_invoices_owed') ORDER BY name)")
                     .toString(),
                 QStringLiteral("idx_credit_notes_invoice_amount idx_invoices_owed "
                                "idx_payments_invoice_amount idx_payments_number"));
        // The invoice and its payment came through the upgrade: 1 276 - 276 leaves 1 000, none of
        // it late on the day of issue.
        QCOMPARE(InvoiceDb::receivables(db, pinnedNow.date()),
                 QList<Receivable>({{QStringLiteral("USD"), 1000, 0}}));
    }

    // Killed at any moment while issuing: every number was given once, none
    // was skipped, and every issued invoice carries one.
    void numbersStayGaplessWhenTheProcessIsKilled()
    {
        // Becomes quote 1, which the child loads by that id.
        quoteOfAThousand();
        // Stored before the child starts, as it reads the settings once and could not issue
        // without the mentions.
        ensureLegalMentions();
        // The parent lets go of the store, so that the child alone works on it and is not held up
        // by the parent's connection.
        AppDb::instance().close();
        // The four children work on the same store one after another, so each has to go on from
        // whatever state the kill before it left.
        for (int attempt = 0; attempt < 4; ++attempt) {
            QProcess process;
            const StoreAddress address = store().address();
            // Starts this same program with `--child` and the place of the store, as the URL of a
            // server or as a folder; runChild() tells them apart.
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child"),
                           address.isServer() ? address.server.toUrl() : store().folder()});
            QVERIFY(process.waitForStarted());
            // Waits for "ready", so that the time below is spent issuing and not opening the
            // store.
            QVERIFY(process.waitForReadyRead(10'000));
            // A random wait of 50 to 399 ms lets the kill fall at a different point of the work
            // each time.
            QTest::qSleep(int(QRandomGenerator::global()->bounded(50, 400)));
            // kill() gives the child no chance to finish or clean up, which terminate() might.
            // Waiting for its end afterwards keeps the next child from starting while this one
            // still has the store open.
            process.kill();
            QVERIFY(process.waitForFinished());
        }
        AppDb::instance().initAt(store().address());
        for (const auto &[table, prefix] :
             {std::pair {QStringLiteral("invoices"), QStringLiteral("FAC-2026-")},
              std::pair {QStringLiteral("credit_notes"), QStringLiteral("AV-2026-")}}) {
            const QStringList numbers = numbersOf(table);
            // Without a single number the checks below would pass on empty lists and prove
            // nothing.
            QVERIFY(!numbers.isEmpty());
            QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
            QStringList expected;
            // The full series is rebuilt from the count: 12 numbers must be exactly 0001 to 0012.
            // A skipped number would push the last one beyond the count, and the lists would
            // differ.
            for (int i = 1; i <= numbers.size(); ++i)
                expected << prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            QStringList sorted = numbers;
            // The fixed width of four digits makes the order of the texts that of the numbers.
            sorted.sort();
            QCOMPARE(sorted, expected);
            // The counter is named like the prefix without its last dash, "FAC-2026". Its value
            // must equal the count: a higher one would mean that an interrupted issue had kept its
            // number, and the next invoice would leave a gap.
            QCOMPARE(TempStore::scalar("SELECT value FROM number_counters WHERE name = ?",
                                       {prefix.chopped(1)})
                         .toInt(),
                     numbers.size());
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Handled before the test object exists, so the child neither runs the tests nor sets up a
    // store of its own. The test above passes exactly these two arguments; otherwise the arguments
    // go to Qt Test.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]));
    TestInvoiceDb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_invoice_db.moc"
