/*
 * Works the catalogue screen through a scripted Ui and checks three things after each action: the
 * rows shown, the products in the store and what the Ui recorded. When the article dialog opens,
 * the `typing` callback receives its form, reads what it was given and sets the fields as a person
 * would, after which the form is saved. With no callback the dialog ends as cancelled. Callbacks
 * and answers must be set before the click that uses them. The price texts and category offers are
 * checked on the form alone.
 */
#include "await.h"
#include "catalog_screen_fixture.h"
#include "db.h"
#include "forms.h"
#include "product_form.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;

namespace {

// Makes the store refuse every change of the articles, as a full disk would.
// In the file, not as a temporary trigger: an import stores through a
// connection of its own.
void refuseArticleChanges()
{
    // One trigger for each kind of change, so that adding, editing and deleting are all refused.
    // Articles a test needs must be stored before this is called, or they would be refused as
    // well.
    for (const char *change : {"INSERT", "UPDATE", "DELETE"}) {
        // arg() replaces both %1 at once, giving for example refuse_INSERT BEFORE INSERT.
        // RAISE(ABORT) undoes the statement and hands back 'disque plein' as the error text, which
        // the tests then look for in the toast.
        AppDb::instance().execute(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON products "
                           "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                .arg(change));
    }
}

} // namespace

// The person's own articles, one by one through the article dialog: made,
// typed, edited, cancelled, deleted, and refused by the store; the maker's
// articles left as they are.
class TestCatalogArticles : public CatalogScreenTestCase
{
    Q_OBJECT

private:
    // The row that shows the article named `name`.
    int rowOf(const QString &name) const { return int(names().indexOf(name)); }

private slots:
    // "Mon article" on the maker's tab moves to the own tab first; the new
    // article is in the chosen category, one "pce" at 0 in the default
    // currency.
    void newArticle_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("category");
        // An empty category means that no category is chosen. The new article then has none
        // either.
        QTest::newRow("maker's tab, a category") << 0 << "Plomberie";
        QTest::newRow("own tab, every category") << 1 << "";
    }

    void newArticle()
    {
        QFETCH(int, tab);
        QFETCH(QString, category);
        // Set to something other than USD, the currency used when there is no default, so the test
        // can tell the setting from the fallback.
        Settings::instance().set("default_currency", "CDF");
        m_catalog->reload();
        m_catalog->setTab(tab);
        m_catalog->setCategory(category);
        // Not a valid tab, so it also shows when the dialog did not open at all.
        int tabWhenOpened = -1;
        Product given;
        // Runs while the dialog is open. It looks at the untouched fields first and types the name
        // last, since a form without a name is not stored.
        m_ui->typing = [&](ProductForm &form) {
            // Read here and not after the click, to prove that the tab changes before the dialog
            // opens.
            tabWhenOpened = m_catalog->tab();
            given = form.article();
            // The article's price is 0, but the field is empty so that the person need not delete
            // a zero first.
            QCOMPARE(form.property("price").toString(), "");
            QCOMPARE(form.property("unit").toString(), "pce");
            QCOMPARE(form.property("category").toString(), category);
            form.setProperty("name", "Robinet");
        };
        m_catalog->newArticleClicked();
        QCOMPARE(tabWhenOpened, 1);
        QCOMPARE(m_ui->titles, QStringList {"Nouvel article"});
        // The dialog gets the same categories as the screen, which its category field draws its
        // offers from.
        QCOMPARE(m_ui->opened[0].properties.value("categories").toStringList(),
                 m_catalog->categories());
        // No id before saving: it is still an article to be added, not a change to an existing
        // one.
        QVERIFY(!given.id);
        QCOMPARE(given.category, category);
        QCOMPARE(given.unit, "pce");
        QCOMPARE(given.price, 0.0);
        QCOMPARE(given.currency, "CDF");
        QCOMPARE(names(), QStringList {"Robinet"});
        const QList<Product> stored = AppDb::instance().products();
        QCOMPARE(stored.size(), 1);
        // An own article has no remote id, even when the dialog was opened from the maker's tab.
        QVERIFY(!stored[0].remoteId);
        QCOMPARE(stored[0].currency, "CDF");
    }

    void newArticleWithoutDefaultCurrencyIsInDollars()
    {
        // The row is deleted directly in the store, behind the back of Settings, so load() must
        // follow for the settings to notice it.
        AppDb::instance().execute("DELETE FROM settings WHERE key = 'default_currency'");
        Settings::instance().load();
        m_ui->typing = [](ProductForm &form) { form.setProperty("name", "Robinet"); };
        test::await(m_catalog->newArticle());
        QCOMPARE(AppDb::instance().products().first().currency, "USD");
    }

    // What "Enregistrer" makes of the fields as typed.
    void savingTheDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("unit");
        // When false, nothing may be stored, and the two columns after it are only fillers that
        // the test does not compare.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<QString>("storedUnit");
        // Spaces alone count as no unit, and the article falls back on "pce".
        QTest::newRow("blank unit") << "Prise"
                                    << ""
                                    << ""
                                    << "5"
                                    << "  " << true << 5.0 << "pce";
        // The space groups the thousands and the comma marks the decimals: "1 250,5" becomes
        // 1250.5.
        QTest::newRow("grouped price with a comma") << "Prise"
                                                    << ""
                                                    << ""
                                                    << "1 250,5"
                                                    << "m" << true << 1250.5 << "m";
        // With no comma in the text, the point is the decimal mark: "2.75" is 2.75 and not 275.
        QTest::newRow("point") << "Prise"
                               << ""
                               << ""
                               << "2.75"
                               << "m" << true << 2.75 << "m";
        // With a comma present, the point before it only groups: "1.250,50" becomes 1250.5.
        QTest::newRow("points group thousands") << "Prise"
                                                << ""
                                                << ""
                                                << "1.250,50"
                                                << "m" << true << 1250.5 << "m";
        // The dialog stays open on the marked price until it is mended or
        // cancelled: nothing is stored at 0.
        QTest::newRow("unreadable price") << "Prise"
                                          << ""
                                          << ""
                                          << "12 €"
                                          << "m" << false << 0.0 << "";
        // Each field has spaces around it, the price included: " 3 " must be read as 3.
        QTest::newRow("trimmed") << "  Prise  "
                                 << " P1 "
                                 << " Électricité "
                                 << " 3 "
                                 << " m² " << true << 3.0 << "m²";
        // The price is readable here, so it is the missing name alone that prevents saving.
        QTest::newRow("blank designation") << "   "
                                           << "P1"
                                           << ""
                                           << "5"
                                           << "m" << false << 0.0 << "";
    }

    void savingTheDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, reference);
        QFETCH(QString, category);
        QFETCH(QString, price);
        QFETCH(QString, unit);
        QFETCH(bool, stored);
        QFETCH(double, storedPrice);
        QFETCH(QString, storedUnit);
        m_ui->typing = [&](ProductForm &form) {
            form.setProperty("name", name);
            form.setProperty("reference", reference);
            form.setProperty("category", category);
            form.setProperty("price", price);
            form.setProperty("unit", unit);
            // Checked while the dialog is open: "12 €" is the one price that gets an error. The
            // row with the blank name has none, as its price is fine.
            QCOMPARE(form.priceError().isEmpty(), price != "12 €");
        };
        test::await(m_catalog->newArticle());
        const QList<Product> products = AppDb::instance().products();
        QCOMPARE(products.size(), stored ? 1 : 0);
        // Nothing was stored, so products[0] below would be out of range.
        if (!stored)
            return;
        QCOMPARE(products[0].name, name.trimmed());
        QCOMPARE(products[0].reference, reference.trimmed());
        QCOMPARE(products[0].category, category.trimmed());
        // QCOMPARE allows doubles a tiny relative difference, so the price need not survive
        // parsing and storing bit for bit.
        QCOMPARE(products[0].price, storedPrice);
        QCOMPARE(products[0].unit, storedUnit);
    }

    // The price field starts empty for 0, else with at least one decimal.
    void priceText_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "";
        // A whole number still gets one decimal, with a comma as the decimal mark.
        QTest::newRow("12") << 12.0 << "12,0";
        QTest::newRow("12.5") << 12.5 << "12,5";
        // The thousands are not grouped in the field, although grouped input is accepted when
        // typed.
        QTest::newRow("1250.75") << 1250.75 << "1250,75";
        QTest::newRow("0.1") << 0.1 << "0,1";
        // Only 0 gives an empty field. A negative price is shown like the others.
        QTest::newRow("-3") << -3.0 << "-3,0";
    }

    void priceText()
    {
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(ProductForm::priceText(price), text);
    }

    // The drop-down shows the article's currency when the table has it and
    // USD otherwise; a currency outside the table stays unless a code is
    // chosen.
    void currency_data()
    {
        QTest::addColumn<QString>("currency");
        // An index into the drop-down, or -1 to leave it alone. In these rows 0 is USD and 2 is
        // EUR.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the table") << "EUR" << -1 << "EUR"
                                      << "EUR";
        // USD is only what the drop-down falls back on. Saving without a choice must not write it
        // over FCFA.
        QTest::newRow("outside the table, kept") << "FCFA" << -1 << "USD"
                                                 << "FCFA";
        // USD is already the code shown, yet choosing it counts as a choice and replaces FCFA.
        // Comparing the index before and after would miss this.
        QTest::newRow("outside the table, USD chosen") << "FCFA" << 0 << "USD"
                                                       << "USD";
        QTest::newRow("another chosen") << "USD" << 2 << "EUR"
                                        << "EUR";
    }

    void currency()
    {
        QFETCH(QString, currency);
        QFETCH(int, choice);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        Product own = storedProduct("Prise", "", "", 5, currency);
        m_catalog->setTab(CatalogController::ownTab);
        QString shownFirst;
        m_ui->typing = [&](ProductForm &form) {
            // Done before the code is read below, so `shown` is what the drop-down displays after
            // the choice, if there is one.
            if (choice >= 0)
                form.chooseCurrency(choice);
            shownFirst = form.currencyCodes().at(form.currencyIndex());
        };
        m_catalog->rowClicked(0);
        QCOMPARE(shownFirst, shown);
        QCOMPARE(AppDb::instance().products().first().currency, stored);
    }

    // The category field offers the categories that hold what is typed,
    // letter case and accents aside.
    void categoryOffers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offers");
        // An empty text is held by each category, so the full list is offered.
        QTest::newRow("nothing typed") << "" << defaultCategories();
        QTest::newRow("capitals") << "ÉLEC" << QStringList({"Électricité", "Électronique"});
        // The match may lie anywhere in the name: "sol" is found in "solaire", the second word.
        QTest::newRow("inside") << "sol" << QStringList {"Énergie solaire"};
        QTest::newRow("none") << "zinc" << QStringList();
    }

    void categoryOffers()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offers);
        ProductForm form;
        // Set by hand, as the screen does when it opens the dialog. No store or dialog is needed
        // for the offers.
        form.setProperty("categories", defaultCategories());
        QCOMPARE(form.offers(typed), offers);
    }

    void editingAnOwnArticle()
    {
        const Product own = storedProduct("Prise", "P1", "Électricité", 12, "EUR");
        m_catalog->setTab(CatalogController::ownTab);
        QString priceShown;
        m_ui->typing = [&](ProductForm &form) {
            // Read before anything is typed, so it is the stored price of 12 as the form presents
            // it.
            priceShown = form.property("price").toString();
            form.setProperty("name", "Prise étanche");
        };
        m_catalog->rowClicked(0);
        QCOMPARE(m_ui->titles, QStringList {"Modifier l'article"});
        QCOMPARE(priceShown, "12,0");
        QCOMPARE(names(), QStringList {"Prise étanche"});
        const QList<Product> stored = AppDb::instance().products();
        QCOMPARE(stored.size(), 1);
        // The same id and a single product show that the article was updated in place and not
        // added a second time.
        QCOMPARE(stored[0].id, own.id);
        // A field the person left alone keeps its value when the others are saved.
        QCOMPARE(stored[0].reference, "P1");
    }

    void aCancelledDialogStoresNothing()
    {
        // No `typing` callback is set in this test, which is what makes the dialog end as
        // cancelled.
        const Product own = ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        m_catalog->rowClicked(0);
        QCOMPARE(m_ui->opened.size(), 1);
        // Whole products are compared, so a change to any compared field would show, not only one
        // to the name.
        QCOMPARE(AppDb::instance().products(), QList<Product> {own});
    }

    // The maker's articles are read-only here: neither a click nor a long
    // press does anything.
    void makersArticlesCannotBeChanged()
    {
        const Product maker = makerArticle("Câble");
        m_catalog->reload();
        // The callback and the "yes" below are there so that a dialog or question opened by
        // mistake would really change the article, and not pass unnoticed.
        m_ui->typing = [](ProductForm &form) { form.setProperty("name", "Autre"); };
        m_ui->confirmAnswers << true;
        m_catalog->rowClicked(0);
        m_catalog->rowHeld(0);
        QVERIFY(m_ui->opened.isEmpty());
        QVERIFY(m_ui->confirmations.isEmpty());
        QCOMPARE(AppDb::instance().products(), QList<Product> {maker});
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("confirmed") << true << QStringList {"Interrupteur"};
        // "Interrupteur" comes first although it was stored second, so both lists are expected in
        // order of name.
        QTest::newRow("cancelled") << false << QStringList({"Interrupteur", "Prise"});
    }

    void deleting()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, left);
        ownArticle("Prise");
        ownArticle("Interrupteur");
        m_catalog->setTab(CatalogController::ownTab);
        m_ui->confirmAnswers << confirmed;
        // The row is looked up by name because the list does not follow the order in which the
        // articles were stored.
        m_catalog->rowHeld(rowOf("Prise"));
        QCOMPARE(m_ui->confirmations, QStringList {"Supprimer « Prise » ?"});
        QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        QCOMPARE(names(), left);
        // The store is checked as well as the screen, since a row could vanish from the list and
        // still be stored.
        QCOMPARE(storedNames(), left);
    }

    // A change the store refuses ends in a message with its reason; the
    // store and the list stay as they were.
    void storeRefusalsAreShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new article") << "new";
        QTest::newRow("edited article") << "edit";
        QTest::newRow("deleted article") << "delete";
        QTest::newRow("imported articles") << "import";
    }

    void storeRefusalsAreShown()
    {
        QFETCH(QString, change);
        // Stored before the triggers are made, because they would refuse this article too.
        const Product own = ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        refuseArticleChanges();
        // The callback, the confirmation and the file are set for all four rows. Each kind of
        // change uses only what it needs.
        m_ui->typing = [](ProductForm &form) { form.setProperty("name", "Robinet"); };
        m_ui->confirmAnswers << true;
        // A header line and one article, enough for the import to reach the store and be refused
        // there.
        m_ui->fileAnswers << QList<PickedFile> {{"articles.csv", csv({"Désignation", "Robinet"})}};
        if (change == "new")
            test::await(m_catalog->newArticle());
        else if (change == "edit")
            m_catalog->rowClicked(0);
        else if (change == "delete")
            m_catalog->rowHeld(0);
        else
            test::await(m_catalog->importCatalog());
        // The toast carries the store's own reason word for word, and there is exactly one even
        // for the import.
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QCOMPARE(AppDb::instance().products(), QList<Product> {own});
        // The screen must not run ahead of the store: no "Robinet" added or renamed, and "Prise"
        // not gone.
        QCOMPARE(names(), QStringList {"Prise"});
    }
};

VELMOR_TEST_MAIN(TestCatalogArticles)
#include "test_catalog_articles.moc"
