/*
 * Runs the document service on sample quotes and checks the PDF bytes it returns by reading back
 * their text, positions and pixel colours, then checks where saved copies land on disk. Company
 * details, logo, banner and tax name reach the service through the Settings singleton, so a test
 * sets them before it calls build, after init has made a fresh temporary store. Amounts are
 * compared as printed text, which covers rounding, labels and number format at once. The saving
 * tests pass in a folder object of their own in place of the platform's folders.
 */
#include "files.h"
#include "pdf_service.h"
#include "pdf_text.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "standard_dirs.h"
#include "temp_store.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmor;
using velmor::test::colorAt;
using velmor::test::line;
using velmor::test::near;
using velmor::test::readFile;
using velmor::test::readPdf;
using velmor::test::textBounds;

namespace {

// The default lines add up to 2 * 100 + 1 * 50 = 250, the base for many sums expected below.
// Unless a test changes it, the currency stays what Quote starts with, which prints as USD.
Quote quote(const QList<QuoteItem> &items = {line(QStringLiteral("Câble 2,5 mm²"), 2, 100),
                                             line(QStringLiteral("Disjoncteur 16 A"), 1, 50)})
{
    Quote q;
    q.number = QStringLiteral("DEV-2026-0007");
    q.date = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    // Thirty days from 5 March is 4 April, the validity date expected in the printed quote.
    q.validityDays = 30;
    q.clientName = QStringLiteral("Jean Dupont");
    q.clientAddress = QStringLiteral("45, rue de la Paix");
    q.subject = QStringLiteral("Rénovation électrique");
    q.items = items;
    return q;
}

// PNG loses nothing, so a pixel sampled from the page can be compared with the exact fill colour.
// The settings hold pictures as Base64 text, hence the return type.
QString png(const QColor &color, const QSize &size = QSize(60, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void set(const QString &key, const QString &value)
{
    Settings::instance().set(key, value);
}

// The text lines of the document, each trimmed.
QStringList lines(const QByteArray &pdf)
{
    // Searching this list with contains or indexOf matches a whole line, while the same call on
    // joined text matches any part of it. The first suits exact amounts, the second proof that a
    // text appears nowhere.
    QStringList result;
    for (const QString &line : readPdf(pdf).all().split(QLatin1Char('\n')))
        result << line.trimmed();
    return result;
}

// Standard folders handed in by a test; an empty text is a folder the platform
// cannot give.
class Dirs : public StandardDirs
{
public:
    Dirs(QString documents, QString temporary)
        : m_documents(std::move(documents))
        , m_temporary(std::move(temporary))
    {
    }
    QString data() const override { return {}; }
    QString documents() const override { return m_documents; }
    QString temporary() const override { return m_temporary; }

private:
    QString m_documents;
    QString m_temporary;
};

const QColor kBannerColor(200, 40, 40);
const QColor kLogoColor(40, 160, 60);

} // namespace

class TestPdfService : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempStore> m_store;

private slots:
    void init()
    {
        // The store must exist before the first setting is written. The company name set next is
        // what the header and the author field are checked against.
        m_store = std::make_unique<test::TempStore>();
        set(QStringLiteral("company_name"), QStringLiteral("Électricité Kivu"));
    }

    void cleanup() { m_store.reset(); }

    void documentNumbers_data()
    {
        QTest::addColumn<DocType>("doc");
        QTest::addColumn<QString>("number");
        QTest::newRow("quote") << DocType::quote << "DEV-2026-0007";
        QTest::newRow("proforma") << DocType::proforma << "PF-DEV-2026-0007";
        QTest::newRow("purchase order") << DocType::purchaseOrder << "BC-DEV-2026-0007";
        QTest::newRow("delivery note") << DocType::deliveryNote << "BL-DEV-2026-0007";
    }

    void documentNumbers()
    {
        QFETCH(DocType, doc);
        QFETCH(QString, number);
        QCOMPARE(PdfService::docNumber(quote(), doc), number);
    }

    void fileNames_data()
    {
        QTest::addColumn<DocType>("doc");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("name");
        // The client part and the underscore before it are both left out when the name is empty.
        QTest::newRow("no client, no trailing _") << DocType::quote << ""
                                                  << "Devis_DEV-2026-0007.pdf";
        QTest::newRow("proforma") << DocType::proforma << "Jean Dupont"
                                  << "Facture_proforma_PF-DEV-2026-0007_Jean_Dupont.pdf";
        // The first underscore joins the parts and the second stands for É, since letters outside
        // ASCII are replaced too.
        QTest::newRow("accented initial") << DocType::quote << "Élise Martin"
                                          << "Devis_DEV-2026-0007__lise_Martin.pdf";
        // A run of replaced characters gives one underscore: the space, & and space after Kivu
        // become a single one, and the last full stop leaves one before the extension.
        QTest::newRow("runs of punctuation")
            << DocType::purchaseOrder << "Kivu & Fils, S.A.R.L."
            << "Bon_de_commande_BC-DEV-2026-0007_Kivu_Fils_S_A_R_L_.pdf";
        // A name of blanks or signs is not empty, so it still yields its one underscore after the
        // joining one.
        QTest::newRow("punctuation only") << DocType::deliveryNote << " -- ! "
                                          << "Bon_de_livraison_BL-DEV-2026-0007__.pdf";
        QTest::newRow("blanks only") << DocType::quote << "   "
                                     << "Devis_DEV-2026-0007__.pdf";
    }

    void fileNames()
    {
        QFETCH(DocType, doc);
        QFETCH(QString, client);
        QFETCH(QString, name);
        Quote q = quote();
        q.clientName = client;
        QCOMPARE(PdfService::fileName(q, doc), name);
    }

    void eachKindPrintsItsOwnBlocks_data()
    {
        QTest::addColumn<DocType>("doc");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("metaTitle");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList priced {"P.U. (USD)", "Montant (USD)",          "Devise : USD",
                                  "TOTAL",      "Conditions de paiement", "50 % à la commande"};
        const QStringList validity {"Valable jusqu'au : 04/04/2026"};
        QTest::newRow("quote") << DocType::quote << "DEVIS"
                               << "Devis DEV-2026-0007"
                               << "CLIENT"
                               << priced + validity
                + QStringList {"Pour l'entreprise", "Bon pour accord – le client"}
                               << QStringList {"FOURNISSEUR", "Qté livrée"};
        QTest::newRow("proforma") << DocType::proforma << "FACTURE PROFORMA"
                                  << "Facture proforma PF-DEV-2026-0007"
                                  << "CLIENT"
                                  << priced + validity + QStringList {"Bon pour accord – le client"}
                                  << QStringList {"FOURNISSEUR"};
        QTest::newRow("purchase order")
            << DocType::purchaseOrder << "BON DE COMMANDE"
            << "Bon de commande BC-DEV-2026-0007"
            << "FOURNISSEUR" << priced + QStringList {"Accusé de réception du fournisseur"}
            << validity + QStringList {"CLIENT", "Bon pour accord"};
        // A delivery note shows quantities without prices, so the unit price 100,00 and the line
        // amount 200,00 are listed as absent along with the money labels.
        QTest::newRow("delivery note")
            << DocType::deliveryNote << "BON DE LIVRAISON"
            << "Bon de livraison BL-DEV-2026-0007"
            << "CLIENT"
            << QStringList {"commandée", "Qté livrée", "Observations", "Livré par",
                            "Reçu par (nom, date et signature)"}
            << validity + QStringList {"Devise",
                                       "P.U.",
                                       "Montant",
                                       "USD",
                                       "TOTAL",
                                       "Total matériels",
                                       "Conditions de paiement",
                                       "50 %",
                                       "200,00",
                                       "100,00"};
    }

    void eachKindPrintsItsOwnBlocks()
    {
        QFETCH(DocType, doc);
        QFETCH(QString, title);
        QFETCH(QString, metaTitle);
        QFETCH(QString, party);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray pdf = PdfService::build(quote(), doc);
        const auto read = readPdf(pdf);
        QCOMPARE(read.pages.size(), 1);
        const QStringList text = lines(pdf);
        QVERIFY(read.all().contains(title));
        QVERIFY(text.contains(QStringLiteral("N° ") + PdfService::docNumber(quote(), doc)));
        QVERIFY(text.contains(QStringLiteral("Date : 05/03/2026")));
        QVERIFY(read.all().contains(party + QLatin1Char('\n') + QStringLiteral("Jean Dupont")));
        for (const QString &needle : present)
            QVERIFY2(read.all().contains(needle), qPrintable(needle));
        for (const QString &needle : absent)
            QVERIFY2(!read.all().contains(needle), qPrintable(needle));
        QCOMPARE(read.title, metaTitle);
        QCOMPARE(read.author, QStringLiteral("Électricité Kivu"));
    }

    void printedLinesAreNumberedAndStripedAmongThemselves()
    {
        // Of the four lines the second is blank and the fourth empty, and both are skipped before
        // numbering. Article B is therefore number 2 and takes the stripe; counted with the blank
        // line it would be the third and stay white.
        const QByteArray pdf = PdfService::build(
            quote({line(QStringLiteral("Article A"), 2, 10), line(QStringLiteral("   "), 3, 0),
                   line(QStringLiteral("Article B"), 2.5, 4), line({}, 1, 0)}),
            DocType::quote);
        const QStringList text = lines(pdf);
        QVERIFY2(text.contains(QStringLiteral("1 Article A pce 2 10,00 20,00")),
                 qPrintable(text.join('|')));
        QVERIFY(text.contains(QStringLiteral("2 Article B pce 2,5 4,00 10,00")));
        QVERIFY(!text.join('|').contains(QStringLiteral("|3 ")));
        // Only the second printed line has the stripe; the header is brand blue.
        auto background = [&](const QString &needle) {
            // The sample point lies 30 points right of the text, level with its middle, so that it
            // hits the cell's fill and not a letter.
            const QRectF at = textBounds(pdf, 0, needle);
            return colorAt(pdf, 0, QPointF(at.right() + 30, at.center().y()));
        };
        QVERIFY(near(background(QStringLiteral("Article A")), Qt::white));
        QVERIFY(near(background(QStringLiteral("Article B")), doc_colors::stripe, 2));
        QVERIFY(near(background(QStringLiteral("Désignation")), doc_colors::brandBlue));
    }

    void totalsBlock_data()
    {
        QTest::addColumn<Quote>("q");
        QTest::addColumn<QStringList>("expected"); // in this order
        QTest::addColumn<QStringList>("absent");

        // Labels that depend on a value being set. They must vanish when it is zero, while the
        // materials, subtotal and total lines print even at 0,00.
        const QStringList extras {"Main-d'œuvre", "Imprévus", "Remise", "Net HT", "TVA"};
        Quote empty = quote({line({}, 4, 0)});
        QTest::newRow("nothing but empty lines")
            << empty
            << QStringList {"Total matériels et fournitures 0,00 USD", "Sous-total 0,00 USD",
                            "TOTAL 0,00 USD"}
            << extras + QStringList {"Sous-total HT", "TOTAL TTC"};

        Quote full
            = quote({line(QStringLiteral("Lampe"), 2, 100), line(QStringLiteral("Prise"), 1, 50)});
        full.laborValue = 10;
        full.contingencyValue = 5;
        full.discountValue = 10;
        full.taxPercent = 16;
        // Each step works on rounded amounts. Labour is 10 % of 250 = 25, contingency 5 % of 275 =
        // 13.75, the discount 10 % of 288.75 = 28.875, printed as 28,88. Net is 288.75 - 28.88 =
        // 259.87, where rounding only at the end would give 259.88; tax is 41.58 and the total
        // 301.45.
        QTest::newRow("every line, in percent")
            << full
            << QStringList {"Total matériels et fournitures 250,00 USD",
                            "Main-d'œuvre (10 %) 25,00 USD",
                            "Imprévus (5 %) 13,75 USD",
                            "Sous-total HT 288,75 USD",
                            "Remise (10 %) - 28,88 USD",
                            "Net HT 259,87 USD",
                            "TVA (16 %) 41,58 USD",
                            "TOTAL TTC 301,45 USD"}
            << QStringList {};

        Quote untaxed = full;
        untaxed.taxPercent = 0;
        // Without tax the labels lose HT and TTC, and the net line goes as well because it would
        // equal the total.
        QTest::newRow("discount without tax")
            << untaxed
            << QStringList {"Sous-total 288,75 USD", "Remise (10 %) - 28,88 USD",
                            "TOTAL 259,87 USD"}
            << QStringList {"Net HT", "TVA", "Sous-total HT", "TOTAL TTC"};

        Quote taxOnly = quote();
        taxOnly.taxPercent = 16;
        QTest::newRow("tax without discount")
            << taxOnly
            << QStringList {"Sous-total HT 250,00 USD", "TVA (16 %) 40,00 USD",
                            "TOTAL TTC 290,00 USD"}
            << QStringList {"Net HT", "Remise"};

        Quote amounts = quote();
        amounts.currency = QStringLiteral("EUR");
        amounts.laborMode = AmountMode::amount;
        amounts.laborValue = 30;
        amounts.discountMode = AmountMode::amount;
        amounts.discountValue = 50;
        // Fixed amounts carry no percentage in the label. The check looks for %) with the bracket
        // because the payment terms contain a bare % of their own.
        QTest::newRow("amounts in euros")
            << amounts
            << QStringList {"Main-d'œuvre 30,00 EUR", "Sous-total 280,00 EUR", "Remise - 50,00 EUR",
                            "TOTAL 230,00 EUR"}
            << QStringList {"%)", "USD"};

        Quote fractions = quote();
        fractions.laborValue = 12.5;
        fractions.contingencyMode = AmountMode::amount;
        fractions.contingencyValue = 7.25;
        fractions.taxPercent = 16.5;
        // Labour is 12.5 % of 250 = 31.25 and contingency a flat 7.25, so tax is 16.5 % of 288.50
        // = 47.6025, printed as 47,60. Percentages and amounts may be mixed in one quote.
        QTest::newRow("fractional percentages")
            << fractions
            << QStringList {"Main-d'œuvre (12,5 %) 31,25 USD", "Imprévus 7,25 USD",
                            "TVA (16,5 %) 47,60 USD"}
            << QStringList {"Imprévus ("};

        Quote francs = quote({line(QStringLiteral("Tôle"), 3, 500)});
        francs.currency = QStringLiteral("CDF");
        francs.taxPercent = 16;
        // Read the first line as number 1, quantity 3, price 500 and amount 1 500: the space also
        // groups thousands. Tax is 16 % of 1500 = 240, printed without decimals.
        QTest::newRow("currency without decimals")
            << francs
            << QStringList {"1 Tôle pce 3 500 1 500", "Total matériels et fournitures 1 500 CDF",
                            "TVA (16 %) 240 CDF", "TOTAL TTC 1 740 CDF"}
            << QStringList {"1 500,00", "USD"};
    }

    void totalsBlock()
    {
        QFETCH(Quote, q);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const QStringList text = lines(PdfService::build(q, DocType::quote));
        // A missing line gives -1, which is not greater than the start value, so the one
        // comparison below catches both absence and wrong order.
        qsizetype previous = -1;
        for (const QString &needle : expected) {
            const qsizetype at = text.indexOf(needle);
            QVERIFY2(at > previous, qPrintable(needle + QStringLiteral(" in ") + text.join('|')));
            previous = at;
        }
        for (const QString &needle : absent)
            QVERIFY2(!text.join('|').contains(needle), qPrintable(needle));
    }

    void taxIsNamedByItsSetting()
    {
        Quote q = quote();
        q.taxPercent = 18;
        set(QStringLiteral("tax_label"), QStringLiteral("TPS"));
        QVERIFY(lines(PdfService::build(q, DocType::proforma)).contains("TPS (18 %) 45,00 USD"));
    }

    void remarksAndTermsOnlyWhenGiven()
    {
        // Terms have to be cleared by hand, since they print by default, while the notes of the
        // sample quote start out empty.
        Quote q = quote();
        set(QStringLiteral("payment_terms"), QString());
        auto text = readPdf(PdfService::build(q, DocType::quote)).all();
        QVERIFY(!text.contains(QStringLiteral("Observations")));
        QVERIFY(!text.contains(QStringLiteral("Conditions de paiement")));
        q.notes = QStringLiteral("Travaux le samedi.\nAccès par la cour.");
        text = readPdf(PdfService::build(q, DocType::quote)).all();
        QVERIFY(
            text.contains(QStringLiteral("Observations\nTravaux le samedi.\nAccès par la cour.")));
    }

    void bannerReplacesLogoAndCompanyText()
    {
        set(QStringLiteral("company_phone"), QStringLiteral("+243 990 000 000"));
        set(QStringLiteral("logo_b64"), png(kLogoColor));
        set(QStringLiteral("banner_b64"), png(kBannerColor, QSize(1000, 100)));
        // Logo and phone are set as well, so their absence shows that the banner takes over the
        // whole header. At 1000 by 100 pixels it is 53.1 high when stretched to 531.28.
        const QByteArray pdf = PdfService::build(quote(), DocType::quote);
        const auto read = readPdf(pdf);
        QVERIFY(!read.all().contains(QStringLiteral("Électricité Kivu")));
        QVERIFY(!read.all().contains(QStringLiteral("+243 990 000 000")));
        QVERIFY(read.all().contains(QStringLiteral("DEVIS")));
        // The banner spans the text width at the top; the title sits under it.
        QVERIFY(near(colorAt(pdf, 0, QPointF(40, 35)), kBannerColor));
        // This point and the one above sit near opposite corners of the banner, which should fill
        // the area from 32 to 563 across and 28 to 81 down.
        QVERIFY(near(colorAt(pdf, 0, QPointF(555, 75)), kBannerColor));
        // Top margin 28, banner 53 and a gap of 8 put the title at 89 or lower, with 1 point of
        // slack.
        QVERIFY(textBounds(pdf, 0, QStringLiteral("DEVIS")).top() > 28 + 53 + 8 - 1);
    }

    void logoSitsBeforeTheCompanyColumn_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("image") << png(kLogoColor) << true;
        QTest::newRow("not Base64") << QStringLiteral("pas du Base64 !") << false;
        QTest::newRow("Base64 of no image")
            << QString::fromLatin1(QByteArray("texte").toBase64()) << false;
        QTest::newRow("none") << QString() << false;
    }

    void logoSitsBeforeTheCompanyColumn()
    {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        set(QStringLiteral("logo_b64"), logo);
        set(QStringLiteral("banner_b64"), QStringLiteral("%%%")); // broken: no banner
        const QByteArray pdf = PdfService::build(quote(), DocType::quote);
        // With a logo the company column starts after a 72 point square and a gap of 10, at 114;
        // without one it moves back to the margin at 32, leaving no hole.
        const qreal nameLeft = textBounds(pdf, 0, QStringLiteral("Électricité Kivu")).left();
        QVERIFY2(qAbs(nameLeft - (shown ? 32 + 72 + 10 : 32)) < 2,
                 qPrintable(QString::number(nameLeft)));
        // The point (68, 64) is the middle of the logo square. A broken logo must leave that spot
        // in another colour.
        QCOMPARE(near(colorAt(pdf, 0, QPointF(32 + 36, 28 + 36)), kLogoColor), shown);
    }

    void emptyClientNameIsADash()
    {
        Quote q = quote();
        q.clientName.clear();
        q.subject.clear();
        const QStringList text = lines(PdfService::build(q, DocType::quote));
        const qsizetype party = text.indexOf(QStringLiteral("CLIENT"));
        QVERIFY(party >= 0);
        QCOMPARE(text.value(party + 1), QStringLiteral("–"));
        QCOMPARE(text.value(party + 2), QStringLiteral("45, rue de la Paix"));
    }

    void longTableBreaksOverPages()
    {
        set(QStringLiteral("company_legal"), QStringLiteral("RCCM 123"));
        set(QStringLiteral("footer_note"), QStringLiteral("Banque 456"));
        // Designations of varied lengths, as in a real quote: QPdfDocument reads a
        // page whose text leaves much of the width uncovered as vertical writing.
        QList<QuoteItem> items;
        for (int i = 1; i <= 90; ++i)
            items << line(QStringLiteral("Fourniture %1 ").arg(i)
                              + QStringLiteral("gaine, câble et boîtier ").repeated(i % 4 + 1),
                          i % 7 + 1, i * 13.5);
        const QByteArray pdf = PdfService::build(quote(items), DocType::quote);
        const auto read = readPdf(pdf);
        QVERIFY(read.pages.size() >= 3);
        int next = 1;
        for (int page = 0; page < read.pages.size(); ++page) {
            const QString &text = read.pages[page];
            QVERIFY(
                text.contains(QStringLiteral("Page %1/%2").arg(page + 1).arg(read.pages.size())));
            QVERIFY(text.contains(QStringLiteral("RCCM 123")));
            QVERIFY(text.contains(QStringLiteral("Banque 456")));
            // The company header and the column titles belong to the first page alone; later pages
            // continue with bare rows, while the two footer texts and the page number repeat.
            QCOMPARE(text.contains(QStringLiteral("Électricité Kivu")), page == 0);
            QCOMPARE(text.count(QStringLiteral("Désignation")), page == 0 ? 1 : 0);
            // Both places of %1 are filled by arg, since a row prints its number and the sample
            // text holds it again. The word after it keeps 1 from matching 10. Each page takes up
            // where the one before stopped, and a lost row would halt the count short of 91.
            while (text.contains(QStringLiteral("%1 Fourniture %1 gaine").arg(next)))
                ++next;
        }
        QCOMPARE(next, 91);
        QVERIFY(read.pages.last().contains(QStringLiteral("Pour l'entreprise")));
    }

    void sameQuoteGivesSameBytes()
    {
        set(QStringLiteral("logo_b64"), png(kLogoColor));
        QCOMPARE(PdfService::build(quote(), DocType::quote),
                 PdfService::build(quote(), DocType::quote));
    }

    void blockTallerThanAPageIsAnError_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("banner");
        // Neither block can be split: 80 lines of subject outgrow a page, and a banner of 100 by
        // 200 stretched to 531.28 would be 1062.56 high.
        QTest::newRow("subject") << QStringLiteral("Ligne\n").repeated(80) << QString();
        QTest::newRow("banner") << QString() << png(kBannerColor, QSize(100, 200));
    }

    void blockTallerThanAPageIsAnError()
    {
        QFETCH(QString, subject);
        QFETCH(QString, banner);
        Quote q = quote();
        q.subject = subject;
        set(QStringLiteral("banner_b64"), banner);
        // The layout error passes through build unchanged, so whoever calls it has to expect it.
        QVERIFY_THROWS_EXCEPTION(pdf::LayoutError, PdfService::build(q, DocType::quote));
    }

    void savedCopyReplacesTheEarlierOne()
    {
        QTemporaryDir documents;
        const Dirs dirs(documents.path(), QStringLiteral("/nonexistent"));
        const QString first = PdfService::saveToFile("Devis_DEV-1.pdf", "premier", dirs);
        QCOMPARE(first, documents.filePath(QStringLiteral("Velmor/Devis_DEV-1.pdf")));
        // Saving under the same name overwrites. The path stays the same, and the one file left in
        // the folder shows that no numbered copy or leftover part remains.
        const QString second = PdfService::saveToFile("Devis_DEV-1.pdf", "second", dirs);
        QCOMPARE(second, first);
        QCOMPARE(readFile(first), QByteArray("second"));
        QCOMPARE(QDir(documents.filePath(QStringLiteral("Velmor"))).entryList(QDir::Files).size(),
                 1);
    }

    void savedCopyFallsBackToTheTemporaryFolder()
    {
        QTemporaryDir temporary;
        // An empty documents path means the platform has none to give; the Velmor subfolder is
        // then made under the temporary folder instead.
        const QString path
            = PdfService::saveToFile("Devis.pdf", "octets", Dirs({}, temporary.path()));
        QCOMPARE(path, temporary.filePath(QStringLiteral("Velmor/Devis.pdf")));
        QCOMPARE(readFile(path), QByteArray("octets"));
    }

    void savedCopyStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        // Here each character counts alone: two dots and a slash become three underscores, while
        // the dot of the extension stays. The name can then no longer lead out of the folder.
        QTest::newRow("parent") << "../Devis.pdf"
                                << "___Devis.pdf";
        QTest::newRow("sub-folders") << "a/b\\Devis.pdf"
                                     << "a_b_Devis.pdf";
        QTest::newRow("drive") << "C:Devis.pdf"
                               << "C_Devis.pdf";
        QTest::newRow("quote number with a slash") << "Devis_DEV/2026/1.pdf"
                                                   << "Devis_DEV_2026_1.pdf";
    }

    void savedCopyStaysInItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QTemporaryDir documents;
        const QString path = PdfService::saveToFile(name, "octets", Dirs(documents.path(), {}));
        QCOMPARE(path, documents.filePath(QStringLiteral("Velmor/") + stored));
        QCOMPARE(QDir(documents.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList {QStringLiteral("Velmor")});
    }

    void unwritableFolderIsAnError()
    {
        QTemporaryDir documents;
        QFile blocker(documents.filePath(QStringLiteral("Velmor")));
        // A plain file with the subfolder's name keeps the folder from being made. No temporary
        // folder is given either, so there is nowhere left to write and the call has to throw.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            PdfService::saveToFile("Devis.pdf", "octets", Dirs(documents.path(), {})));
    }
};

VELMOR_TEST_MAIN(TestPdfService)
#include "test_pdf_service.moc"
