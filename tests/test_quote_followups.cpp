/*
 * Checks what the editor does after a quote is written: making a site of it, ordering its
 * catalogue lines from the maker, and having the client sign it. Each test stores a quote, opens
 * it with editorOn(), awaits one action or several in a row, then compares the stores with the
 * pages, links and toasts the Ui recorded. Failures are made in the database itself, by a dropped
 * table or a trigger, so that the store's own messages and the order of the writes are tested too.
 */
#include "await.h"
#include "db.h"
#include "fake_ui.h"
#include "models_site.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "site_db.h"
#include "test_main.h"

#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Written to the settings before each test; the expected links start with this number.
const QString salesNumber = QStringLiteral("243810000001");

// Gives the line a productRemoteId, which is what makes the order to the maker include it. A line
// from line() alone is left out.
QuoteItem makerLine(const QString &designation, double qty, const QString &unit,
                    double unitPrice = 10)
{
    QuoteItem item = line(designation, qty, unitPrice, unit);
    item.productRemoteId = QStringLiteral("XL:") + designation;
    return item;
}

// value() throws when there is no such quote, so a missing one fails the test instead of being
// read as an empty quote.
Quote stored(qint64 id)
{
    return AppDb::instance().quote(id).value();
}

} // namespace

class TestQuoteFollowUps : public QObject
{
    Q_OBJECT

    std::unique_ptr<FreshStore> m_store;
    // Editors get this as a raw pointer. They are local to each test, so they are gone before
    // cleanup() frees it.
    std::unique_ptr<FakeUi> m_ui;

    // Stores `quote` (it gets its id) and opens it in the editor.
    std::unique_ptr<QuoteEditController> editorOn(Quote &quote)
    {
        // Stored before loading because the editor is opened by id. It therefore starts clean, and
        // an action that changes nothing should leave it so.
        AppDb::instance().saveQuote(quote);
        auto controller = std::make_unique<QuoteEditController>();
        controller->setUi(m_ui.get());
        controller->load(quote.id);
        return controller;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<FakeUi>();
        Settings::instance().set(QStringLiteral("zelmaq_sales_number"), salesNumber);
    }
    void cleanup()
    {
        // Freed in the reverse order of init(), the store last.
        m_ui.reset();
        m_store.reset();
    }

    // The site takes the quote's names, its total as budget (as printed: in
    // francs, the line of 234,5 counts 235), its currency.
    void createSite_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("taxPercent");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("toast");

        // The lines of createSite() come to 2 × 500 + 23,45 × 10 = 1234,5. With 20 % tax that
        // makes 1481,40 in euros.
        QTest::newRow("named by the subject, tax included")
            << "Installation solaire 5 kW"
            << "Boulangerie Lefèvre"
            << "EUR" << 20.0 << "Installation solaire 5 kW" << 1481.4
            << "Chantier créé. Budget : 1 481,40 EUR.";
        // With no subject the site is named after the client. Francs have no decimals, so each
        // line is rounded first: 1000 + 235 = 1235.
        QTest::newRow("after the client, without decimals")
            << ""
            << "Hôtel du Lac"
            << "XAF" << 0.0 << "Chantier Hôtel du Lac" << 1235.0
            << "Chantier créé. Budget : 1 235 XAF.";
        // With neither subject nor client only the quote's number is left for the name. Dollars
        // keep their decimals, so the total stays 1234,50.
        QTest::newRow("after the number") << ""
                                          << ""
                                          << "USD" << 0.0 << "Chantier DEV-2026-0100" << 1234.5
                                          << "Chantier créé. Budget : 1 234,50 USD.";
    }
    void createSite()
    {
        QFETCH(QString, subject);
        QFETCH(QString, clientName);
        QFETCH(QString, currency);
        QFETCH(double, taxPercent);
        QFETCH(QString, siteName);
        QFETCH(double, budget);
        QFETCH(QString, toast);
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        quote.subject = subject;
        quote.clientName = clientName;
        quote.clientPhone = QStringLiteral("+243 81 000 00 01");
        quote.clientAddress = QStringLiteral("12, avenue du Lac, Goma");
        quote.currency = currency;
        quote.taxPercent = taxPercent;
        quote.items = {line(QStringLiteral("Panneau 450 W"), 2, 500),
                       line(QStringLiteral("Câble"), 23.45, 10, QStringLiteral("m"))};
        auto editor = editorOn(quote);
        // Checked before the site is made, so that a wrong total is told apart from a budget
        // wrongly copied.
        QCOMPARE(editor->quote().total(), budget);

        test::await(editor->createSite());

        const QList<Site> sites = SiteDb::instance().sites();
        QCOMPARE(sites.size(), 1);
        const Site &site = sites.first();
        QCOMPARE(site.name, siteName);
        QCOMPARE(site.clientName, clientName);
        QCOMPARE(site.clientPhone, quote.clientPhone);
        QCOMPARE(site.address, quote.clientAddress);
        // The start is the moment the site is made, on the tests' fixed clock. The end stays
        // unset, as the quote has no date to give for it.
        QCOMPARE(site.startDate, std::optional(QDateTime(QDate(2026, 3, 5), QTime(10, 0))));
        QCOMPARE(site.endDate, std::optional<QDateTime>());
        QCOMPARE(site.budget, budget);
        QCOMPARE(site.currency, currency);
        QCOMPARE(site.status, SiteStatus::planned);
        // The site keeps the quote's id as its link back, while the note names the quote by its
        // number for the reader.
        QCOMPARE(site.quoteId, quote.id);
        QCOMPARE(site.notes, QStringLiteral("Créé à partir du devis DEV-2026-0100."));
        QCOMPARE(m_ui->toasts, QStringList {toast});
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened.first().component, QStringLiteral("SiteDetailScreen"));
        // The page gets only the id and not the site, so the site has to be stored before the page
        // is opened.
        QCOMPARE(m_ui->opened.first().properties.value("siteId").toLongLong(), *site.id);
    }

    // The quote is stored first (with what was typed), then accepted; a
    // second site is another site.
    void createSiteAcceptsTheQuote()
    {
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        quote.items = {line(QStringLiteral("Disjoncteur"), 3, 8.5)};
        auto editor = editorOn(quote);
        // Typed but not saved: the action has to store it, and the sites take their name from it.
        editor->setSubject(QStringLiteral("Tableau électrique"));

        test::await(editor->createSite());
        // The quote is already accepted by now, and that does not stop another site from being
        // made.
        test::await(editor->createSite());

        const Quote after = stored(*quote.id);
        QCOMPARE(after.status, QuoteStatus::accepted);
        QCOMPARE(after.subject, QStringLiteral("Tableau électrique"));
        // Accepting the quote is stored along with the rest, so the action leaves nothing for the
        // person to save. Position 2 in the status list is accepted.
        QVERIFY(!editor->isDirty());
        QCOMPARE(editor->statusIndex(), 2);
        const QList<Site> sites = SiteDb::instance().sites();
        QCOMPARE(sites.size(), 2);
        QVERIFY(sites.at(0).id != sites.at(1).id);
        for (const Site &site : sites)
            QCOMPARE(site.name, QStringLiteral("Tableau électrique"));
    }

    void createSiteRefusedByTheStore()
    {
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        auto editor = editorOn(quote);
        // The quote itself can still be stored; only the insertion of the site fails.
        AppDb::instance().execute(QStringLiteral("DROP TABLE sites"));

        test::await(editor->createSite());

        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY2(m_ui->toasts.first().contains("sites"), qPrintable(m_ui->toasts.first()));
        QCOMPARE(m_ui->opened.size(), 0);
        // The quote is accepted only when its site could be stored, so a failure in between leaves
        // it a draft. No page is opened either, as there is no site to show.
        QCOMPARE(stored(*quote.id).status, QuoteStatus::draft);
    }

    // A quote the store refuses: its reason is said, and neither a site nor
    // a signature follows it.
    void quoteRefusedByTheStore()
    {
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        auto editor = editorOn(quote);
        // The pad would answer with a signature, so its absence from the store is not due to a
        // missing drawing.
        m_ui->openAnswers["SignatureScreen"] << QByteArray("\x89PNG");
        // The trigger stops updates only, and is made after editorOn() has inserted the quote.
        // From here on, each save of that quote fails with this text.
        AppDb::instance().execute(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON quotes "
                           "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));

        test::await(editor->createSite());
        test::await(editor->clientSign());

        // One message for each of the two actions: the first refusal does not keep the second from
        // being told.
        QCOMPARE(m_ui->toasts, QStringList(2, QStringLiteral("disque plein")));
        QCOMPARE(SiteDb::instance().sites().size(), 0);
        // The editor still counts its changes as unsaved, so the person can try again.
        QVERIFY(editor->isDirty());
    }

    // The message holds the maker's lines only, their quantities as written
    // on the quote, the client only when there is one.
    void orderFromMaker_data()
    {
        // The links are in percent-encoded form: %0A ends a line of the message, %C3%97 is the
        // multiplication sign, and %2C is the comma, so 1.5 metres reads 1%2C5. Brackets and
        // apostrophes stay as they are. The labour line between the two products appears in
        // neither link.
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("link");

        QTest::newRow("with the client")
            << "Hôtel du Lac"
            << "https://wa.me/243810000001?text=Bonjour%20ZELMAQ%2C%20je%20souhaite%20commander%20"
               "le%20mat%C3%A9riel%20suivant%20(devis%20DEV-2026-0100)%20%3A%0A"
               "-%202%20pce%20%C3%97%20Onduleur%203%20kVA%0A"
               "-%201%2C5%20m%20%C3%97%20C%C3%A2ble%20solaire%206mm%C2%B2%20'rouge'%0A"
               "Projet%20%2F%20client%20%3A%20H%C3%B4tel%20du%20Lac%0A"
               "Merci%20de%20me%20confirmer%20la%20disponibilit%C3%A9%2C%20le%20prix%20et%20le%20"
               "d%C3%A9lai%20de%20livraison.";
        // The same message without its client line, which is left out whole rather than sent with
        // an empty name.
        QTest::newRow("without client")
            << ""
            << "https://wa.me/243810000001?text=Bonjour%20ZELMAQ%2C%20je%20souhaite%20commander%20"
               "le%20mat%C3%A9riel%20suivant%20(devis%20DEV-2026-0100)%20%3A%0A"
               "-%202%20pce%20%C3%97%20Onduleur%203%20kVA%0A"
               "-%201%2C5%20m%20%C3%97%20C%C3%A2ble%20solaire%206mm%C2%B2%20'rouge'%0A"
               "Merci%20de%20me%20confirmer%20la%20disponibilit%C3%A9%2C%20le%20prix%20et%20le%20"
               "d%C3%A9lai%20de%20livraison.";
    }
    void orderFromMaker()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, link);
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        quote.clientName = clientName;
        // The middle line has no productRemoteId and is skipped, while the other two keep their
        // order. Prices are not part of the message.
        quote.items
            = {makerLine(QStringLiteral("Onduleur 3 kVA"), 2, QStringLiteral("pce")),
               line(QStringLiteral("Main d’œuvre de pose"), 1, 300, QStringLiteral("forfait")),
               makerLine(QStringLiteral("Câble solaire 6mm² 'rouge'"), 1.5, QStringLiteral("m"))};
        auto editor = editorOn(quote);

        test::await(editor->orderFromMaker());

        QCOMPARE(m_ui->links.size(), 1);
        // Compared in encoded form, because a decoded one would hide an accent or a line break
        // that was encoded wrongly.
        QCOMPARE(QString::fromLatin1(m_ui->links.first().toEncoded()), link);
        QCOMPARE(m_ui->toasts, QStringList());
        // Ordering reads the quote and changes nothing in it, its status included.
        QVERIFY(!editor->isDirty());
    }

    void orderRefusedOrNotTaken_data()
    {
        // The count of links tells the two failures apart. Without a catalogue line the action
        // stops before any link is tried; in the other case the link is tried once and refused.
        // Either way one message says why.
        QTest::addColumn<bool>("fromCatalog");
        QTest::addColumn<bool>("linkTaken");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no line of the maker's catalogue")
            << false << true << 0 << "Aucun produit du catalogue ZELMAQ dans ce devis.";
        QTest::newRow("no application for the link")
            << true << false << 1 << "Impossible d'ouvrir WhatsApp.";
    }
    void orderRefusedOrNotTaken()
    {
        QFETCH(bool, fromCatalog);
        QFETCH(bool, linkTaken);
        QFETCH(int, links);
        QFETCH(QString, toast);
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        quote.items = {fromCatalog ? makerLine(QStringLiteral("Onduleur"), 1, QStringLiteral("pce"))
                                   : line(QStringLiteral("Onduleur"), 1, 10)};
        auto editor = editorOn(quote);
        // This is what the Ui answers when asked to open a link; false means that no application
        // took it.
        m_ui->linkAnswer = linkTaken;

        test::await(editor->orderFromMaker());

        QCOMPARE(m_ui->links.size(), links);
        QCOMPARE(m_ui->toasts, QStringList {toast});
    }

    // Each signature replaces the one before and is stored at once; a pad
    // left without drawing changes nothing.
    void clientSign()
    {
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0100");
        auto editor = editorOn(quote);
        const QByteArray first("\x89PNG first");
        const QByteArray second("\x89PNG second");
        // The answers are used in order, one per call. The last, an invalid QVariant, is the pad
        // closed without drawing.
        m_ui->openAnswers["SignatureScreen"] << first << second << QVariant();

        test::await(editor->clientSign());
        test::await(editor->clientSign());
        test::await(editor->clientSign());

        QCOMPARE(m_ui->opened.size(), 3);
        // The page gets a title only: a signature already on the quote is not handed to it.
        QCOMPARE(m_ui->opened.first().properties,
                 (QVariantMap {{"title", QStringLiteral("Signature du client")}}));
        // The bytes are stored as Base64 text. Finding the second ones shows both that they
        // replaced the first and that the third, empty answer did not erase them.
        QCOMPARE(stored(*quote.id).clientSignature, QString::fromLatin1(second.toBase64()));
        QVERIFY(editor->isSignedByClient());
        QVERIFY(!editor->isDirty());
        // Two messages for three calls, as the pad left without drawing says nothing.
        QCOMPARE(m_ui->toasts, QStringList(2, QStringLiteral("Signature du client ajoutée.")));
    }
};

VELMOR_TEST_GUILESS_MAIN(TestQuoteFollowUps)
#include "test_quote_followups.moc"
