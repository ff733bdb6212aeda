/*
 * Drives the catalogue controller and compares what its list model then shows. The tests store
 * articles in the database, call reload() or change the tab so that the list is read again, and
 * compare the roles row by row. The list follows the tab, the search and the category at once,
 * whereas the category bar may catch up later and is polled with the QTRY macros. Expected lists
 * depend on the order of the rows: by category, then by name, then by order of storage.
 */
#include "await.h"
#include "catalog_screen_fixture.h"
#include "db.h"
#include "forms.h"
#include "product_form.h"
#include "quote_fixtures.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

// The catalogue page's list: its rows on both tabs, the search and the
// categories that filter them, its pages, and what it says when empty.
class TestCatalogScreen : public CatalogScreenTestCase
{
    Q_OBJECT

private slots:
    void rows()
    {
        QAbstractItemModelTester tester(m_catalog->products());
        // The last argument marks a maker's article; Prise below goes without it and therefore
        // lands on the own tab.
        storedProduct("Câble 3G2,5", "C3G", "Électricité", 12.5, "USD", "XL:C3G");
        storedProduct("Dépannage", "", "", 1250, "CDF", "XL:DEP");
        Product metre = storedProduct("Gaine", "G20", "", 0.8, "EUR", "XL:G20");
        metre.unit = "m";
        AppDb::instance().saveProduct(metre);
        storedProduct("Prise", "", "Électricité", 5);
        m_catalog->reload();

        // An article without a category sorts before those that have one, so Câble comes last here
        // although its name would put it first.
        QCOMPARE(names(), QStringList({"Dépannage", "Gaine", "Câble 3G2,5"}));
        // The dot stands only between two filled parts: Gaine has a reference alone and Dépannage
        // has neither, which leaves its subtitle empty.
        QCOMPARE(column(CatalogListModel::SubtitleRole),
                 QStringList({"", "G20", "C3G · Électricité"}));
        // Whole amounts show no decimals and others show two, so 1250 stays whole while 0.8
        // becomes 0,80. The unit after the slash is the article's own, as the m set on Gaine
        // shows.
        QCOMPARE(column(CatalogListModel::PriceRole),
                 QStringList({"1 250 CDF/pce", "0,80 EUR/m", "12,50 USD/pce"}));
        QCOMPARE(column(CatalogListModel::MakerRole), QStringList({"true", "true", "true"}));
        m_catalog->setTab(CatalogController::ownTab);
        QCOMPARE(names(), QStringList {"Prise"});
        QCOMPARE(column(CatalogListModel::MakerRole), QStringList {"false"});
    }

    // The tab's origin, the search and the chosen category all apply at once.
    void filters_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("shown");
        // Caméra is in Vidéosurveillance and the other two in Électricité. The accented É sorts
        // after the plain letters, so V comes first; for the same reason Plomberie leads the own
        // articles below.
        QTest::newRow("maker's") << 0 << ""
                                 << "" << QStringList({"Caméra", "Câble", "Spot"});
        QTest::newRow("own") << 1 << ""
                             << "" << QStringList({"Câble fin", "Interrupteur", "Prise"});
        QTest::newRow("category") << 0 << ""
                                  << "Électricité" << QStringList({"Câble", "Spot"});
        QTest::newRow("own category") << 1 << ""
                                      << "Électricité" << QStringList({"Interrupteur", "Prise"});
        // A search matches a fragment in any case: "spo" finds Spot here, and "rise" further down
        // matches inside Prise.
        QTest::newRow("search by name") << 0 << "spo"
                                        << "" << QStringList {"Spot"};
        QTest::newRow("search by reference") << 0 << "ref-c"
                                             << "" << QStringList({"Caméra", "Câble"});
        QTest::newRow("search by category") << 1 << "plomb"
                                            << "" << QStringList {"Câble fin"};
        QTest::newRow("search and category") << 0 << "ref-c"
                                             << "Électricité" << QStringList {"Câble"};
        QTest::newRow("search, category and own") << 1 << "rise"
                                                  << "Électricité" << QStringList {"Prise"};
        // The category is compared exactly: no other case.
        QTest::newRow("category exactly") << 0 << ""
                                          << "électricité" << QStringList();
        QTest::newRow("nothing") << 1 << "xyz"
                                 << "" << QStringList();
    }

    void filters()
    {
        QFETCH(int, tab);
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(QStringList, shown);
        makerArticle("Câble");
        makerArticle("Spot");
        makerArticle("Caméra", "Vidéosurveillance");
        ownArticle("Prise");
        ownArticle("Interrupteur");
        ownArticle("Câble fin", "Plomberie");
        m_catalog->reload();
        m_catalog->setTab(tab);
        m_catalog->setSearch(search);
        m_catalog->setCategory(category);
        QCOMPARE(names(), shown);
        // This must hold for the rows that expect an empty list too: finding nothing still counts
        // as ready.
        QVERIFY(m_catalog->isReady());
    }

    // The bar offers the fifteen default categories, then those of the
    // stored articles of both kinds, trimmed, each once; a new category
    // shows once an article in it is stored.
    void categories()
    {
        QCOMPARE(m_catalog->categories(), defaultCategories());
        makerArticle("Gouttière", "Zinguerie");
        // The padded spelling and the plain one of the next line must merge into one entry. Prise
        // adds none, as its category is already among the defaults.
        ownArticle("Tuile", " Couverture ");
        ownArticle("Faîtière", "Couverture");
        ownArticle("Prise");
        m_catalog->reload();
        QTRY_COMPARE(m_catalog->categories(),
                     defaultCategories() + QStringList({"Couverture", "Zinguerie"}));

        QSignalSpy changed(m_catalog.get(), &CatalogController::categoriesChanged);
        m_catalog->setSearch("x");
        // A signal sent late would be missed by a check made at once, so the event loop runs for a
        // moment before the count is compared.
        QTest::qWait(50);
        QCOMPARE(changed.size(), 0);
        // Stands in for the person filling in the form that newArticle() opens; it must be set
        // before that call.
        m_ui->typing = [](ProductForm &form) {
            form.setProperty("name", "Étanchéité");
            form.setProperty("category", "Abris");
        };
        m_catalog->setTab(CatalogController::ownTab);
        test::await(m_catalog->newArticle());
        QTRY_VERIFY(m_catalog->categories().contains("Abris"));
        // The new category takes its alphabetical place among the added ones, before Couverture,
        // and is not appended at the end.
        QCOMPARE(m_catalog->categories().last(), "Zinguerie");
    }

    // Pages of a hundred articles in the list's order, also where a page
    // boundary falls between articles of the same category and name: each
    // article once, none skipped. The model tester reads on by itself.
    void pagesAcrossEqualArticles()
    {
        // One transaction spares a commit for each of the 230 articles. Every third one is a
        // Prise, which gives 77 of them and 153 Câble; the page boundary at row 100 falls among
        // the Câble and the one at row 200 among the Prise.
        AppDb::instance().transaction([] {
            for (int i = 0; i < 230; ++i)
                storedProduct(i % 3 == 0 ? "Prise" : "Câble", "", "Électricité", i);
        });
        ownArticle("Attache", "Divers");
        CatalogListModel *products = m_catalog->products();
        m_catalog->setTab(CatalogController::ownTab);
        // Checked before the model tester exists, because the tester fetches further pages and the
        // first page could no longer be seen alone.
        QCOMPARE(products->rowCount(), 100);
        QAbstractItemModelTester tester(products);
        QSignalSpy resets(products, &QAbstractItemModel::modelReset);
        while (products->canFetchMore({}))
            products->fetchMore({});
        // Later pages must be inserted below the rows already there; a reset would make a view
        // lose its place.
        QCOMPARE(resets.size(), 0);
        QList<Product> shown;
        for (int row = 0; row < products->rowCount(); ++row)
            shown << products->productAt(row);
        // The unpaged query gives the reference order, so a skipped, repeated or swapped article
        // among equals shows up here. The prices tell the equal ones apart.
        QCOMPARE(shown, AppDb::instance().products({}, false));
        QCOMPARE(shown.size(), 231);
        QCOMPARE(shown.first().name, "Attache");

        m_catalog->setCategory("Électricité");
        m_catalog->setSearch("Prise");
        while (products->canFetchMore({}))
            products->fetchMore({});
        QCOMPARE(products->rowCount(), 77);
        // Equal articles keep their order of storage: the last Prise is the one stored with i =
        // 228, which is 76 times 3, at row 76.
        QCOMPARE(products->productAt(76).price, 228.0);
    }

    void emptyTexts()
    {
        // The maker's tab speaks of "produit" and the own tab of "article", in the texts for an
        // empty catalogue and for a search without result alike.
        QCOMPARE(m_catalog->emptyText(),
                 "Aucun produit pour le moment. Le catalogue ZELMAQ se télécharge tout seul dès "
                 "qu’il y a internet (ou bouton ⟳ en haut).");
        m_catalog->setTab(CatalogController::ownTab);
        QCOMPARE(m_catalog->emptyText(),
                 "Aucun article. Ajoutez vos articles avec « Mon article » ou importez un fichier "
                 "Excel (bouton ⬆ en haut).");
        m_catalog->setSearch("evier");
        QCOMPARE(m_catalog->emptyText(), "Aucun article ne correspond à « evier ».");
        // The search outlives the change of tab, so the text still quotes it.
        m_catalog->setTab(CatalogController::makerTab);
        QCOMPARE(m_catalog->emptyText(), "Aucun produit ne correspond à « evier ».");
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it.
VELMOR_TEST_MAIN(TestCatalogScreen)
#include "test_catalog_screen.moc"
