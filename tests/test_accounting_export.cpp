/*
 * Checks the accounting CSV from both sides: its raw bytes, and the rows a spreadsheet would get
 * from it. Each test starts from a fresh store that holds one billed quote; some add payments,
 * credit notes or invoices, then export a period and read it back with the small parser below,
 * which shares no code with the writer. Rows are mostly picked by position, so these checks lean
 * on the order of the export, by date and then by kind. The last tests cover a reversed period and
 * the writing to a file.
 */
#include "accounting_export.h"
#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "invoice_scenario.h"
#include "issued_documents.h"
#include "quote_fixtures.h"
#include "test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

using Rows = QList<QStringList>;

// The CSV text read back as a spreadsheet reads it: ";" between fields, a
// quoted field may hold ";", doubled quotes and line breaks; CRLF ends a row.
Rows readCsv(const QString &text)
{
    // A row is stored when its CRLF is met, so a last row without one is dropped: "a;b", CRLF, "c"
    // gives a single row of a and b.
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Within quotes, two quotes in a row stand for one and both are consumed, so "x ""y"""
            // reads as x "y". At the end of the text mid() gives an empty string, so a last quote
            // closes its field.
            if (c == QLatin1Char('"') && text.mid(i + 1, 1) == QStringLiteral("\"")) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                // Separators and line breaks met within quotes end up here, as plain content.
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            row << field;
            field.clear();
        } else if (text.mid(i, 2) == QStringLiteral("\r\n")) {
            rows << (row << field);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

QByteArray exported(const QDate &from, const QDate &to)
{
    return accountingCsv(AppDb::instance(), from, to);
}

// The rows after the header.
Rows bodyOf(const QByteArray &csv)
{
    // The three bytes left out are the UTF-8 mark EF BB BF, which belongs to no field.
    Rows rows = readCsv(QString::fromUtf8(csv.mid(3)));
    // The header is there even when the period holds no document; removeFirst() needs a row to
    // remove.
    rows.removeFirst();
    return rows;
}

const QDate march1(2026, 3, 1);
const QDate march31(2026, 3, 31);

} // namespace

class TestAccountingExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<FreshStore> m_store;
    // A deposit invoice (330,00 and 52,80 of tax) and a balance invoice (770,00 and 123,20), both
    // issued on 5 March 2026 and due 30 days later, on 4 April. They are the first two rows of an
    // export of March.
    BilledQuote m_billed;

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_billed = billedQuote();
    }

    void cleanup() { m_store.reset(); }

    // What Excel and LibreOffice need to open it as it is: the mark, the
    // separators, the line ends, amounts with a comma and no grouping.
    void fileForm()
    {
        const QByteArray csv = exported(march1, march31);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QVERIFY(csv.endsWith("\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        QCOMPARE(csv.count("\n"), csv.count("\r\n"));
        const Rows rows = readCsv(QString::fromUtf8(csv.mid(3)));
        QCOMPARE(rows.first(),
                 QStringList({"Type", "Numéro", "Date", "Échéance", "Client", "Devise",
                              "Montant HT", "Taxe", "Montant TTC", "Facture", "Mode de paiement",
                              "Référence", "Libellé"}));
        // Fields that do not apply to a kind of row stay empty but are still written, so the
        // columns keep their places.
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), rows.first().size());
        // The balance: 893,20 in all, the tax its deposit did not bill.
        QCOMPARE(rows.at(2),
                 QStringList({"Facture", "FAC-2026-0002", "05/03/2026", "04/04/2026", "Jean Dupont",
                              "USD", "770,00", "123,20", "893,20", "", "", "",
                              "Facture de solde : Rénovation électrique"}));
    }

    void rowsOfEachKind()
    {
        const qint64 balance = *m_billed.balance.id;
        // The 100,50 includes the tax and is split as the invoice is, at 16 %: 100,50 / 1,16 =
        // 86,64 before tax, which leaves 13,86.
        InvoiceDb::instance().addCreditNote(balance, 100.5, QStringLiteral("Poste supprimé"));
        storedPayment(balance, 12.3, QDate(2026, 3, 6), PaymentMethod::mobileMoney,
                      QStringLiteral("MP-1"));
        // Above a thousand, so that a grouping mark would show (12345,60 is expected), and from a
        // quote without tax.
        Invoice large
            = InvoiceDb::draftFrom(storedQuote(QStringLiteral("DEV-2026-0008"),
                                               {line(QStringLiteral("Onduleur"), 1, 12345.6)},
                                               QStringLiteral("Ets Kalala")),
                                   InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(large);
        InvoiceDb::instance().issue(*large.id, 30);
        const Rows rows = bodyOf(exported(march1, march31));
        // Three invoices, a credit note and a payment. Row 1, the balance invoice, is not checked
        // here; fileForm compares it in full.
        QCOMPARE(rows.size(), 5);
        // By date, then invoices before credit notes, then payments.
        QCOMPARE(rows.at(0).mid(0, 9),
                 QStringList({"Facture", "FAC-2026-0001", "05/03/2026", "04/04/2026", "Jean Dupont",
                              "USD", "330,00", "52,80", "382,80"}));
        QCOMPARE(rows.at(0).last(), QStringLiteral("Facture d'acompte : Rénovation électrique"));
        QCOMPARE(rows.at(2).mid(0, 9),
                 QStringList({"Facture", "FAC-2026-0003", "05/03/2026", "04/04/2026", "Ets Kalala",
                              "USD", "12345,60", "0,00", "12345,60"}));
        QCOMPARE(
            rows.at(3),
            QStringList({"Avoir", "AV-2026-0001", "05/03/2026", "", "Jean Dupont", "USD", "-86,64",
                         "-13,86", "-100,50", "FAC-2026-0002", "", "", "Poste supprimé"}));
        QCOMPARE(rows.at(4),
                 QStringList({"Paiement", "REC-2026-0001", "06/03/2026", "", "Jean Dupont", "USD",
                              "", "", "12,30", "FAC-2026-0002", "Mobile money", "MP-1", ""}));
    }

    // Fields that hold the separator, quotes or line breaks are quoted; texts
    // a spreadsheet would run as formulas stay texts.
    void fieldsKeptWhole_data()
    {
        // `written` is looked for in the raw bytes and `read` is the field after parsing, so a row
        // pins the quoting and the leading apostrophe separately.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("separator")
            << "Virement; frais inclus"
            << "Virement; frais inclus" << QByteArray("\"Virement; frais inclus\"");
        QTest::newRow("quotes") << "Chèque \"BCDC\""
                                << "Chèque \"BCDC\"" << QByteArray("\"Chèque \"\"BCDC\"\"\"");
        QTest::newRow("line break") << "Reçu\r\nn° 4"
                                    << "Reçu\r\nn° 4" << QByteArray("\"Reçu\r\nn° 4\"");
        // Both rules at once: the apostrophe goes in front of the text, and the quotes inside it
        // then cause the whole to be quoted, apostrophe included.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\")"
                                 << "'=HYPERLINK(\"http://x\")"
                                 << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
        QTest::newRow("plus") << "+243 81 000"
                              << "'+243 81 000" << QByteArray("'+243 81 000");
        QTest::newRow("minus") << "-1+2"
                               << "'-1+2" << QByteArray("'-1+2");
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\tcmd"
                             << "'\tcmd" << QByteArray("'\tcmd");
        // Given with the separators on both sides, to show that a plain text gets neither quotes
        // nor an apostrophe.
        QTest::newRow("plain") << "VIR 2026/03"
                               << "VIR 2026/03" << QByteArray(";VIR 2026/03;");
    }

    void fieldsKeptWhole()
    {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        QFETCH(QByteArray, written);
        // Dated 6 March, a day after the invoices, so its row is the last one.
        storedPayment(*m_billed.balance.id, 10, QDate(2026, 3, 6), PaymentMethod::cheque, typed);
        const QByteArray csv = exported(march1, march31);
        QVERIFY2(csv.contains(written), csv.constData());
        const Rows rows = bodyOf(csv);
        QCOMPARE(rows.last().at(11), read);
        // A separator left unquoted would cut the reference in two and give 14 fields.
        QCOMPARE(rows.last().size(), 13);
    }

    // The currency is a stored text like the others: a spreadsheet keeps it a text.
    void currencyKeptAText()
    {
        Invoice draft = InvoiceDb::draftFrom(storedQuote(QStringLiteral("DEV-2026-0011"),
                                                         {line(QStringLiteral("Étude"), 1, 10)},
                                                         QStringLiteral("Ets Kalala")),
                                             InvoiceKind::whole);
        draft.body.currency = QStringLiteral("=1+1");
        const Invoice invoice = issuedDraft(draft);
        const Rows rows = bodyOf(exported(march1, march31));
        // Found by its number, so the check does not depend on where the row is sorted.
        const auto exportedRow = std::find_if(rows.begin(), rows.end(), [&](const QStringList &row) {
            return row.at(1) == invoice.body.number;
        });
        QVERIFY(exportedRow != rows.end());
        QCOMPARE(exportedRow->at(5), QStringLiteral("'=1+1"));
    }

    // The client's name and a credit note's reason are guarded too; a
    // negative amount stays a number.
    void namesGuarded()
    {
        Invoice draft = InvoiceDb::draftFrom(storedQuote(QStringLiteral("DEV-2026-0009"),
                                                         {line(QStringLiteral("Pose"), 1, 100)},
                                                         QStringLiteral("=cmd|' /C calc'!A0")),
                                             InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        const Invoice invoice = InvoiceDb::instance().issue(*draft.id, 30);
        InvoiceDb::instance().addCreditNote(*invoice.id, 20, QStringLiteral("-20 % accordés"));
        const Rows rows = bodyOf(exported(march1, march31));
        // Row 2 is the new invoice, after the two of the fixture; row 3 is its credit note, which
        // repeats the client's name.
        QCOMPARE(rows.at(2).at(4), QStringLiteral("'=cmd|' /C calc'!A0"));
        QCOMPARE(rows.at(3).at(4), QStringLiteral("'=cmd|' /C calc'!A0"));
        // The amount begins with a minus just as the reason does, but an apostrophe would turn it
        // into a text that a spreadsheet cannot add up.
        QCOMPARE(rows.at(3).at(8), QStringLiteral("-20,00"));
        QCOMPARE(rows.at(3).at(12), QStringLiteral("'-20 % accordés"));
    }

    // Both days of the period are in it, whatever the hour; the day before
    // and the day after are not. Drafts never are.
    void periodBounds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("March") << march1 << march31
                               << QStringList {"Facture", "Facture", "Avoir", "Paiement"};
        QTest::newRow("first day only") << QDate(2026, 3, 5) << QDate(2026, 3, 5)
                                        << QStringList {"Facture", "Facture", "Avoir"};
        // 31 March holds the payment of 20 alone; the invoices and the credit note are of the 5th.
        QTest::newRow("last day only") << march31 << march31 << QStringList {"Paiement"};
        QTest::newRow("April") << QDate(2026, 4, 1) << QDate(2026, 4, 30)
                               << QStringList {"Facture", "Paiement"};
        QTest::newRow("before") << QDate(2026, 2, 1) << QDate(2026, 3, 4) << QStringList {};
    }

    void periodBounds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, types);
        const qint64 balance = *m_billed.balance.id;
        // Made before the clock is moved below, so the credit note is dated 5 March. The payments
        // carry dates of their own.
        InvoiceDb::instance().addCreditNote(balance, 10, QStringLiteral("Geste"));
        storedPayment(balance, 20, march31);
        storedPayment(balance, 30, QDate(2026, 4, 1));
        // Issued on the first of April just before midnight.
        Clock::setNowForTesting(QDateTime(QDate(2026, 4, 1), QTime(23, 59, 59)));
        Quote other = m_billed.quote;
        // Without its id the copy is saved as a new quote instead of over the one of the fixture.
        other.id.reset();
        other.number = QStringLiteral("DEV-2026-0010");
        AppDb::instance().saveQuote(other);
        Invoice april = InvoiceDb::draftFrom(other, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(april);
        InvoiceDb::instance().issue(*april.id, 30);
        // Stays a draft: were it exported, a period would show one "Facture" too many.
        Invoice draft = InvoiceDb::draftFrom(other, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        QStringList read;
        for (const QStringList &row : bodyOf(exported(from, to)))
            read << row.first();
        QCOMPARE(read, types);
    }

    void emptyPeriodRefused()
    {
        try {
            // Swapped bounds are an error, unlike a proper period without documents, which gives
            // the header alone.
            exported(march31, march1);
            QFAIL("a period ending before it starts was exported");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("La date de début est après la date de fin."));
        }
    }

    void writtenToFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("export.csv"));
        writeAccountingCsv(AppDb::instance(), path, march1, march31);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte what the export gives in memory, mark and line ends included.
        QCOMPARE(file.readAll(), exported(march1, march31));
    }

    void unwritableFileSaid()
    {
        QTemporaryDir folder;
        // The folder "absent" does not exist and the export does not make it. The reason that
        // follows the colon in the message is left out of the check.
        const QString path = folder.filePath(QStringLiteral("absent/export.csv"));
        try {
            writeAccountingCsv(AppDb::instance(), path, march1, march31);
            QFAIL("a file in a missing folder was written");
        } catch (const std::runtime_error &error) {
            QVERIFY2(
                QString::fromUtf8(error.what())
                    .startsWith(QStringLiteral("Impossible d'enregistrer « %1 » : ").arg(path)),
                error.what());
        }
        QVERIFY(!QFile::exists(path));
    }
};

VELMOR_TEST_MAIN(TestAccountingExport)
#include "test_accounting_export.moc"
