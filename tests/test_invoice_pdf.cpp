/*
 * Builds invoices, credit notes and receipts from a freshly filled store, turns them into PDF
 * bytes, reads the text back and compares it with the French wording and amounts a client would
 * see. Most tests start from one billed quote, set up anew before each test or data row, with a
 * deposit and a balance already issued. They add payments or credit notes by invoice id, load the
 * document again by that id, then render it. Order matters: what an issued document prints is
 * settled when it is issued, so company settings have to be in place before that.
 */
#include "invoice_db.h"
#include "invoice_pdf.h"
#include "invoice_scenario.h"
#include "issued_documents.h"
#include "pdf_text.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "test_main.h"

#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// The text lines of the document, each trimmed.
QStringList lines(const QByteArray &pdf)
{
    // The split strings are independent copies, so the list stays valid once the temporary PDF
    // reading is gone.
    QStringList result;
    for (const QString &line : readPdf(pdf).all().split(QLatin1Char('\n')))
        result << line.trimmed();
    return result;
}

// Fails with the missing line and the document's text when one is missing.
void verifyLines(const QByteArray &pdf, const QStringList &expected)
{
    // A line has to match whole, not as a part of a longer one: "Reste à payer" alone would not
    // match "Reste à payer 343,20 USD". Columns printed side by side are therefore expected joined
    // in one string.
    const QStringList text = lines(pdf);
    // QVERIFY2 returns from this helper at the first missing line, not from the calling test,
    // which is marked as failed but runs on.
    for (const QString &line : expected)
        QVERIFY2(text.contains(line),
                 qPrintable(QStringLiteral("« %1 » missing from:\n%2").arg(line, text.join('\n'))));
}

// Looks for each string anywhere in the text, so a fragment such as "VIR-123" is enough to fail.
// The search is case sensitive: "AVOIRS" rules out the section heading but not a line starting
// with "Avoirs".
void verifyAbsent(const QByteArray &pdf, const QStringList &absent)
{
    const QString text = readPdf(pdf).all();
    for (const QString &needle : absent)
        QVERIFY2(!text.contains(needle), qPrintable(needle));
}

} // namespace

class TestInvoicePdf : public QObject
{
    Q_OBJECT

    std::unique_ptr<FreshStore> m_store;
    // The ids in here belong to the current store and mean nothing in the next one, so init()
    // replaces the whole value.
    BilledQuote m_billed;

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the payments or credit notes of another.
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        // Set before billedQuote(), because the invoices it issues keep the seller's name as it
        // stands at that moment.
        Settings::instance().set(QStringLiteral("company_name"),
                                 QStringLiteral("Électricité Kivu"));
        m_billed = billedQuote();
    }

    // Drops the store before the next init() makes another. Without this, make_unique would build
    // the new store while the old one was still alive, and the assignment would destroy the old
    // one afterwards.
    void cleanup() { m_store.reset(); }

    // The balance invoice lists the deposit it deducts, the payments and the
    // credit note, and ends on what remains: 893,20 − 50,00 − 300,00 − 200,00.
    void balanceInvoice()
    {
        // The id is optional and is dereferenced unchecked; the fixture's invoices are stored, so
        // they have one.
        const qint64 id = *m_billed.balance.id;
        InvoiceDb::instance().addCreditNote(id, 50, QStringLiteral("Disjoncteur non posé"));
        storedPayment(id, 300, QDate(2026, 3, 10), PaymentMethod::transfer,
                      QStringLiteral("VIR-123"));
        storedPayment(id, 200, QDate(2026, 3, 12), PaymentMethod::mobileMoney,
                      QStringLiteral("MP-98"));
        const QByteArray pdf = invoicePdf(invoiceDocument(id));
        // The quote is 1 000,00 of items plus 10 % labour, so 1 100,00 net and 1 276,00 with 16 %
        // tax. The deposit took 330,00 net, leaving 770,00 net and 123,20 tax, which make the
        // 893,20 billed here.
        verifyLines(pdf,
                    {
                        QStringLiteral("Électricité Kivu FACTURE"),
                        QStringLiteral("N° FAC-2026-0002"),
                        QStringLiteral("Date d'émission : 05/03/2026"),
                        QStringLiteral("Échéance : 04/04/2026"),
                        QStringLiteral("Devis : DEV-2026-0007"),
                        QStringLiteral("Jean Dupont"),
                        QStringLiteral("45, rue de la Paix"),
                        QStringLiteral("1 Câble 2,5 mm² pce 4 125,00 500,00"),
                        QStringLiteral("Main-d'œuvre (10 %) 100,00 USD"),
                        QStringLiteral("TVA (16 %) 176,00 USD"),
                        QStringLiteral("TOTAL TTC 1 276,00 USD"),
                        QStringLiteral("ACOMPTES DÉJÀ FACTURÉS"),
                        QStringLiteral("FAC-2026-0001 05/03/2026 330,00 USD 52,80 USD 382,80 USD"),
                        QStringLiteral("Total du devis 1 276,00 USD"),
                        QStringLiteral("Acomptes déduits - 382,80 USD"),
                        QStringLiteral("Montant de la facture 893,20 USD"),
                        QStringLiteral("dont HT 770,00 USD"),
                        QStringLiteral("dont TVA (16 %) 123,20 USD"),
                        QStringLiteral("PAIEMENTS REÇUS"),
                        QStringLiteral("10/03/2026 Virement VIR-123 300,00 USD"),
                        QStringLiteral("12/03/2026 Mobile money MP-98 200,00 USD"),
                        QStringLiteral("AVOIRS"),
                        QStringLiteral("AV-2026-0001 05/03/2026 Disjoncteur non posé 50,00 USD"),
                        QStringLiteral("Avoirs - 50,00 USD"),
                        QStringLiteral("Paiements reçus - 500,00 USD"),
                        QStringLiteral("Reste à payer 343,20 USD"),
                        QStringLiteral("Paiement à 30 jours, au plus tard le 04/04/2026."),
                        QStringLiteral("Pour l'entreprise"),
                    });
        // A balance deducts a deposit but must not be titled as one, and an invoice does not carry
        // the quote's wording for the client's agreement.
        verifyAbsent(pdf, {QStringLiteral("FACTURE D'ACOMPTE"), QStringLiteral("Bon pour accord")});
    }

    void depositInvoice()
    {
        const QByteArray pdf = invoicePdf(invoiceDocument(*m_billed.deposit.id));
        // 30 % of the 1 100,00 net is 330,00, and 16 % of that is 52,80, so 382,80 in all. Nothing
        // is paid yet, hence the same amount remains.
        verifyLines(pdf,
                    {
                        QStringLiteral("Électricité Kivu FACTURE D'ACOMPTE"),
                        QStringLiteral("N° FAC-2026-0001"),
                        QStringLiteral("ACOMPTE"),
                        QStringLiteral("Total HT 330,00 USD"),
                        QStringLiteral("TVA (16 %) 52,80 USD"),
                        QStringLiteral("TOTAL DE L'ACOMPTE TTC 382,80 USD"),
                        QStringLiteral("Reste à payer 382,80 USD"),
                    });
        // Searched as a fragment because the line may carry more than this sentence, which the
        // whole-line check would reject.
        QVERIFY(readPdf(pdf).all().contains(
            QStringLiteral("Acompte de 30 % sur le devis DEV-2026-0007")));
        // The deposit has no earlier deposit, payment or credit note, so these sections must be
        // left out altogether rather than printed empty.
        verifyAbsent(pdf,
                     {QStringLiteral("ACOMPTES DÉJÀ FACTURÉS"), QStringLiteral("PAIEMENTS REÇUS"),
                      QStringLiteral("AVOIRS"), QStringLiteral("Acomptes déduits")});
    }

    // A draft is previewed as it would be issued today with the payment
    // terms of the settings, a balance with the deposits issued so far.
    void draftPreview_data()
    {
        // Due dates count from 05/03/2026, the day the fixtures take as today: 15 days later is
        // 20/03, and 30 days later is 04/04 because March has 31 days.
        QTest::addColumn<QString>("paymentDays");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("terms set") << QStringLiteral("15")
                                   << QStringList {QStringLiteral("Échéance : 20/03/2026"),
                                                   QStringLiteral("Paiement à 15 jours, au plus "
                                                                  "tard le 20/03/2026.")};
        // An empty setting falls back to 30 days, unlike "0" in the next row, which is a real
        // choice meaning payment on receipt.
        QTest::newRow("no terms set: 30 days")
            << QString() << QStringList {QStringLiteral("Échéance : 04/04/2026")};
        QTest::newRow("cash") << QStringLiteral(
            "0") << QStringList {QStringLiteral("Paiement comptant, à réception de la facture.")};
    }

    void draftPreview()
    {
        QFETCH(QString, paymentDays);
        QFETCH(QStringList, expected);
        Settings::instance().set(QStringLiteral("payment_days"), paymentDays);
        // The quote already has an issued balance, yet this second one still deducts the deposit
        // alone: 1 276,00 − 382,80 = 893,20.
        Invoice draft = InvoiceDb::draftFrom(m_billed.quote, InvoiceKind::balance);
        // Saving gives the draft its id, which invoiceDocument() needs below.
        InvoiceDb::instance().saveDraft(draft);
        const QByteArray pdf = invoicePdf(invoiceDocument(*draft.id));
        verifyLines(pdf,
                    expected
                        + QStringList {QStringLiteral("N° BROUILLON"),
                                       QStringLiteral("Acomptes déduits - 382,80 USD"),
                                       QStringLiteral("Reste à payer 893,20 USD")});
        QCOMPARE(readPdf(pdf).title, QStringLiteral("Facture de solde BROUILLON"));
    }

    // Each receipt shows the account as it stood right after its payment.
    void receipt_data()
    {
        // An index into the document's payments, which are sorted by date, not by the order in
        // which they were recorded.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // Recorded second, so numbered 0002, but first by date. The later 200,00 is not counted
        // yet: 893,20 − 50,00 − 300,00 = 543,20, and with no earlier payment there is no "Déjà
        // payé" line.
        QTest::newRow("first") << 0
                               << QStringList {QStringLiteral("N° REC-2026-0002"),
                                               QStringLiteral("Date : 10/03/2026"),
                                               QStringLiteral(
                                                   "10/03/2026 Virement VIR-123 300,00 USD"),
                                               QStringLiteral("Ce paiement - 300,00 USD"),
                                               QStringLiteral("Reste à payer 543,20 USD")}
                               << QStringList {QStringLiteral("Déjà payé")};
        // Recorded first, so numbered 0001. The earlier transfer shows up as an amount already
        // paid, 543,20 − 200,00 = 343,20, but its reference must not appear on this receipt.
        QTest::newRow("second") << 1
                                << QStringList {QStringLiteral("N° REC-2026-0001"),
                                                QStringLiteral("Date : 12/03/2026"),
                                                QStringLiteral("12/03/2026 Espèces 200,00 USD"),
                                                QStringLiteral("Déjà payé - 300,00 USD"),
                                                QStringLiteral("Ce paiement - 200,00 USD"),
                                                QStringLiteral("Reste à payer 343,20 USD")}
                                << QStringList {QStringLiteral("VIR-123")};
    }

    void receipt()
    {
        QFETCH(int, which);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const qint64 id = *m_billed.balance.id;
        InvoiceDb::instance().addCreditNote(id, 50, QStringLiteral("Disjoncteur non posé"));
        // Recorded out of their order: the receipts follow the dates.
        storedPayment(id, 200, QDate(2026, 3, 12), PaymentMethod::cash);
        storedPayment(id, 300, QDate(2026, 3, 10), PaymentMethod::transfer,
                      QStringLiteral("VIR-123"));
        const InvoiceDocument document = invoiceDocument(id);
        // A reference into the document's own list, so the document has to outlive it.
        const Payment &payment = document.payments.at(which);
        // accountAfter() winds the account back to just after this payment; the document's own
        // account would count both payments on either receipt.
        const QByteArray pdf = receiptPdf(accountAfter(document, payment), payment);
        verifyLines(pdf,
                    expected
                        + QStringList {QStringLiteral("Électricité Kivu REÇU"),
                                       QStringLiteral("Facture : FAC-2026-0002"),
                                       QStringLiteral("Rénovation électrique REÇU DE"),
                                       QStringLiteral("Montant de la facture 893,20 USD"),
                                       QStringLiteral("Avoirs - 50,00 USD")});
        // The sentence can wrap in the PDF, so simplified() first turns line breaks and runs of
        // spaces into single spaces.
        QVERIFY(readPdf(pdf).all().simplified().contains(
            QStringLiteral("Nous avons reçu de Jean Dupont la somme de %1 USD au titre de la "
                           "facture FAC-2026-0002.")
                .arg(which == 0 ? QStringLiteral("300,00") : QStringLiteral("200,00"))));
        verifyAbsent(pdf, absent);
    }

    void creditNote()
    {
        const qint64 id = *m_billed.balance.id;
        const CreditNote note
            = InvoiceDb::instance().addCreditNote(id, 93.2, QStringLiteral("Gaine non fournie"));
        // The account is read after the credit note has been added, so it already includes it.
        const QByteArray pdf = creditNotePdf(*InvoiceDb::instance().account(id), note);
        // The amount given includes tax: 93,20 / 1,16 gives 80,34 net. The tax is 12,86 and not
        // the 12,85 that 16 % of the rounded net would give, so that both parts add up to 93,20.
        verifyLines(pdf,
                    {
                        QStringLiteral("Électricité Kivu AVOIR"),
                        QStringLiteral("N° AV-2026-0001"),
                        QStringLiteral("Date : 05/03/2026"),
                        QStringLiteral("Facture : FAC-2026-0002"),
                        QStringLiteral("Jean Dupont"),
                        QStringLiteral("OBJET DE L'AVOIR"),
                        QStringLiteral("FAC-2026-0002 05/03/2026 Gaine non fournie 93,20 USD"),
                        QStringLiteral("Montant de la facture 893,20 USD"),
                        QStringLiteral("Avoir HT 80,34 USD"),
                        QStringLiteral("TVA (16 %) 12,86 USD"),
                        QStringLiteral("TOTAL DE L'AVOIR TTC 93,20 USD"),
                    });
        QCOMPARE(readPdf(pdf).title, QStringLiteral("Avoir AV-2026-0001"));
    }

    // An issued invoice, credit note or receipt prints again as it first
    // printed: the seller as it was, the deposits deducted as they were.
    void aReprintIsTheFirstPrint_data()
    {
        QTest::addColumn<int>("document");
        QTest::newRow("balance invoice") << 0;
        QTest::newRow("credit note") << 1;
        QTest::newRow("receipt") << 2;
    }

    void aReprintIsTheFirstPrint()
    {
        QFETCH(int, document);
        const qint64 id = *m_billed.balance.id;
        // The balance's own payment and credit note come before the first print, since adding them
        // later would rightly change its account.
        storedPayment(id, 100, QDate(2026, 3, 6));
        InvoiceDb::instance().addCreditNote(id, 10, QStringLiteral("Geste"));
        // Loads everything from the store again on each call, so the second print meets the
        // changed settings and the new credit note instead of reusing an old document.
        const auto printed = [&] {
            const InvoiceDocument invoice = invoiceDocument(id);
            const Payment &payment = invoice.payments.first();
            const QByteArray pdf = document == 0 ? invoicePdf(invoice)
                : document == 1 ? creditNotePdf(invoice.account, invoice.creditNotes.first())
                                : receiptPdf(accountAfter(invoice, payment), payment);
            return readPdf(pdf).all();
        };
        const QString first = printed();

        Settings::instance().set(QStringLiteral("company_name"), QStringLiteral("Kivu Solaire"));
        Settings::instance().set(QStringLiteral("company_legal"), QStringLiteral("RCCM NOUVEAU"));
        Settings::instance().set(QStringLiteral("company_address"), QStringLiteral("Goma"));
        // Brings the deposit down from 382,80 to 300,00 after the balance was issued; the balance
        // must go on deducting 382,80.
        InvoiceDb::instance().addCreditNote(*m_billed.deposit.id, 82.8, QStringLiteral("Remise"));

        // Compares the readable text, not the PDF bytes, so differences inside the file that do
        // not show are ignored.
        QCOMPARE(printed(), first);
        // Two empty readings would also be equal; this proves that the text was read and names the
        // seller as first issued.
        QVERIFY(first.contains(QStringLiteral("Électricité Kivu")));
    }

    // The company's legal mentions and footer note close every page of
    // every invoice document, as on the quote documents.
    void legalMentions_data()
    {
        QTest::addColumn<int>("document");
        QTest::newRow("invoice") << 0;
        QTest::newRow("credit note") << 1;
        QTest::newRow("receipt") << 2;
    }

    void legalMentions()
    {
        QFETCH(int, document);
        Settings::instance().set(QStringLiteral("company_legal"),
                                 QStringLiteral("RCCM CD/GOM/123 – Id. Nat. 5-678"));
        Settings::instance().set(QStringLiteral("footer_note"), QStringLiteral("Banque BCDC 0042"));
        Settings::instance().set(QStringLiteral("company_address"),
                                 QStringLiteral("12, avenue du Lac"));
        // Issued once they are set: an issued invoice prints as it was issued.
        const qint64 id
            = *issuedDraft(InvoiceDb::draftFrom(storedQuote(QStringLiteral("DEV-2026-0008"),
                                                            {line(QStringLiteral("Étude"), 1, 500)},
                                                            QStringLiteral("Jean Dupont")),
                                                InvoiceKind::whole))
                   .id;
        const Payment payment = storedPayment(id, 100, QDate(2026, 3, 6));
        const CreditNote note
            = InvoiceDb::instance().addCreditNote(id, 10, QStringLiteral("Geste"));
        const InvoiceDocument invoice = invoiceDocument(id);
        // The receipt takes the current account rather than accountAfter(), which makes no
        // difference here: the checks concern the header, the footer and the file's properties,
        // not the amounts.
        const QByteArray pdf = document == 0 ? invoicePdf(invoice)
            : document == 1                  ? creditNotePdf(invoice.account, note)
                                             : receiptPdf(invoice.account, payment);
        const PdfText read = readPdf(pdf);
        // The name and address are required on the first page, while the legal mentions and the
        // note are required on each page by the loop below.
        QVERIFY(read.pages.first().contains(QStringLiteral("Électricité Kivu")));
        QVERIFY(read.pages.first().contains(QStringLiteral("12, avenue du Lac")));
        for (const QString &page : read.pages) {
            QVERIFY(page.contains(QStringLiteral("RCCM CD/GOM/123 – Id. Nat. 5-678")));
            QVERIFY(page.contains(QStringLiteral("Banque BCDC 0042")));
        }
        QCOMPARE(read.creator, QStringLiteral("Velmor Devis"));
        QCOMPARE(read.author, QStringLiteral("Électricité Kivu"));
    }

    // A long invoice goes on over pages, each with its footer.
    void longInvoice()
    {
        Invoice draft = InvoiceDb::draftFrom(m_billed.quote, InvoiceKind::whole);
        // Eighty lines of 1,00 on top of the quote's own are more than one page holds.
        for (int i = 0; i < 80; ++i)
            draft.body.items << line(QStringLiteral("Fourniture %1").arg(i + 1), 1, 1);
        // Saved after the lines are added, because the document is loaded by id from the store and
        // not from this object.
        InvoiceDb::instance().saveDraft(draft);
        const PdfText read = readPdf(invoicePdf(invoiceDocument(*draft.id)));
        QVERIFY(read.pages.size() > 1);
        // Both %1 places take the same page count, so the last of three pages would have to read
        // "Page 3/3".
        QVERIFY(read.pages.last().contains(QStringLiteral("Page %1/%1").arg(read.pages.size())));
        QVERIFY(read.pages.last().contains(QStringLiteral("Reste à payer")));
    }

    void fileNames_data()
    {
        // The names are made while the rows are built, and Qt Test runs this function before
        // init(). They can therefore depend on nothing but the values passed in, not on the store.
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        const auto invoice = [](InvoiceKind kind, const QString &number, const QString &client) {
            Invoice invoice;
            invoice.kind = kind;
            invoice.body.number = number;
            invoice.body.clientName = client;
            return invoice;
        };
        const QString fac = QStringLiteral("FAC-2026-0002");
        const QString dupont = QStringLiteral("Jean Dupont");
        QTest::newRow("whole") << invoiceFileName(invoice(InvoiceKind::whole, fac, dupont))
                               << QStringLiteral("Facture_FAC-2026-0002_Jean_Dupont.pdf");
        QTest::newRow("balance") << invoiceFileName(invoice(InvoiceKind::balance, fac, dupont))
                                 << QStringLiteral(
                                        "Facture_de_solde_FAC-2026-0002_Jean_Dupont.pdf");
        // The apostrophe becomes an underscore just as spaces do, giving "d_acompte".
        QTest::newRow("deposit") << invoiceFileName(invoice(InvoiceKind::deposit, fac, dupont))
                                 << QStringLiteral(
                                        "Facture_d_acompte_FAC-2026-0002_Jean_Dupont.pdf");
        // An empty number marks a draft, and BROUILLON takes its place in the name.
        QTest::newRow("draft") << invoiceFileName(invoice(InvoiceKind::whole, {}, dupont))
                               << QStringLiteral("Facture_BROUILLON_Jean_Dupont.pdf");
        // Without a client the separator goes too, so no underscore is left before ".pdf".
        QTest::newRow("no client") << invoiceFileName(invoice(InvoiceKind::whole, fac, {}))
                                   << QStringLiteral("Facture_FAC-2026-0002.pdf");
        // A client's name must not add a folder to the path. "../" ends up as one underscore and "
        // & " as another; with the underscore that joins the parts, this gives the double one
        // before "Kasongo".
        QTest::newRow("client outside the folder")
            << invoiceFileName(
                   invoice(InvoiceKind::whole, fac, QStringLiteral("../Kasongo & Fils")))
            << QStringLiteral("Facture_FAC-2026-0002__Kasongo_Fils.pdf");
        CreditNote note;
        note.number = QStringLiteral("AV-2026-0003");
        // The credit note's own number is used, and the invoice supplies just the client.
        QTest::newRow("credit note")
            << creditNoteFileName(invoice(InvoiceKind::whole, fac, dupont), note)
            << QStringLiteral("Avoir_AV-2026-0003_Jean_Dupont.pdf");
        // A receipt is named after the invoice number and the payment's date, written year first
        // so that names sort by date. The payment has no number set here.
        Payment payment;
        payment.date = QDate(2026, 3, 10);
        QTest::newRow("receipt") << receiptFileName(invoice(InvoiceKind::whole, fac, dupont),
                                                    payment)
                                 << QStringLiteral("Recu_FAC-2026-0002_2026-03-10_Jean_Dupont.pdf");
    }

    void fileNames()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QCOMPARE(made, expected);
    }

    // No invoice has this id in a fresh store, and asking for it must throw rather than return an
    // empty document.
    void missingInvoice() { QVERIFY_THROWS_EXCEPTION(InvoiceRefused, invoiceDocument(9999)); }
};

// The .moc file is included at the end because the Q_OBJECT class is defined in this source file,
// and the generated code needs its full definition.
VELMOR_TEST_MAIN(TestInvoicePdf)
#include "test_invoice_pdf.moc"
