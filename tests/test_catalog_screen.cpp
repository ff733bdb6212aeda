#include "await.h"
#include "catalog_import.h"
#include "catalog_screen.h"
#include "db.h"
#include "fake_ui.h"
#include "forms.h"
#include "local_http_server.h"
#include "product_form.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "sync_service.h"
#include "workbook.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A Ui whose article dialog is a real ProductForm on what the controller
// hands it: `typing` fills the fields as the person would, then the dialog is
// saved, and closes with the article when the form accepts it. Without
// `typing` the dialog is cancelled.
class DialogUi : public FakeUi
{
public:
    std::function<void(ProductForm &)> typing;
    QStringList titles; // of the dialogs opened

    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        opened << Opened {component, properties};
        ProductForm form;
        form.setProduct(properties.value("product"));
        form.setProperty("categories", properties.value("categories"));
        titles << form.title();
        if (!typing || !(typing(form), form.accept()))
            co_return QVariant();
        co_return form.product();
    }
};

Product makerArticle(const QString &name, const QString &category = "Électricité")
{
    return storedProduct(name, "REF-" + name, category, 10, "USD", "XL:" + name.toUpper());
}

Product ownArticle(const QString &name, const QString &category = "Électricité")
{
    return storedProduct(name, "", category, 5);
}

// Makes the store refuse every change of the articles, as a full disk would.
// In the file, not as a temporary trigger: an import stores through a
// connection of its own.
void refuseArticleChanges()
{
    for (const char *change : {"INSERT", "UPDATE", "DELETE"}) {
        AppDb::instance().execute(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON products "
                           "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                .arg(change));
    }
}

QByteArray csv(const QStringList &lines)
{
    return lines.join("\r\n").toUtf8();
}

// What the import says of `file` when it cannot read it.
QString unreadableReason(const PickedFile &file)
{
    try {
        CatalogImport::parse(file.bytes, file.name, "USD");
    } catch (const CatalogImportError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

const QString noConnection = "Pas de connexion. Le dernier catalogue téléchargé reste utilisé.";

} // namespace

class TestCatalogScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<DialogUi> m_ui;
    std::unique_ptr<CatalogController> m_catalog;

    QStringList column(CatalogListModel::Role role) const
    {
        QStringList texts;
        CatalogListModel *products = m_catalog->products();
        for (int row = 0; row < products->rowCount(); ++row)
            texts << products->data(products->index(row), role).toString();
        return texts;
    }

    QStringList names() const { return column(CatalogListModel::NameRole); }

    static QStringList storedNames()
    {
        QStringList names;
        for (const Product &product : AppDb::instance().products())
            names << product.name;
        return names;
    }

    // The row that shows the article named `name`.
    int rowOf(const QString &name) const { return int(names().indexOf(name)); }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<DialogUi>();
        m_catalog = std::make_unique<CatalogController>();
        m_catalog->setUi(m_ui.get());
    }

    void cleanup()
    {
        m_catalog.reset();
        m_ui.reset();
        m_store.reset();
    }

    void rows()
    {
        QAbstractItemModelTester tester(m_catalog->products());
        storedProduct("Câble 3G2,5", "C3G", "Électricité", 12.5, "USD", "XL:C3G");
        storedProduct("Dépannage", "", "", 1250, "CDF", "XL:DEP");
        Product metre = storedProduct("Gaine", "G20", "", 0.8, "EUR", "XL:G20");
        metre.unit = "m";
        AppDb::instance().saveProduct(metre);
        storedProduct("Prise", "", "Électricité", 5);
        m_catalog->reload();

        QCOMPARE(names(), QStringList({"Dépannage", "Gaine", "Câble 3G2,5"}));
        QCOMPARE(column(CatalogListModel::SubtitleRole),
                 QStringList({"", "G20", "C3G · Électricité"}));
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
        QTest::newRow("maker's") << 0 << ""
                                 << "" << QStringList({"Caméra", "Câble", "Spot"});
        QTest::newRow("own") << 1 << ""
                             << "" << QStringList({"Câble fin", "Interrupteur", "Prise"});
        QTest::newRow("category") << 0 << ""
                                  << "Électricité" << QStringList({"Câble", "Spot"});
        QTest::newRow("own category") << 1 << ""
                                      << "Électricité" << QStringList({"Interrupteur", "Prise"});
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
        QVERIFY(m_catalog->isReady());
    }

    // The bar offers the fifteen default categories, then those of the
    // stored articles of both kinds, trimmed, each once; a new category
    // shows once an article in it is stored.
    void categories()
    {
        QCOMPARE(m_catalog->categories(), defaultCategories());
        makerArticle("Gouttière", "Zinguerie");
        ownArticle("Tuile", " Couverture ");
        ownArticle("Faîtière", "Couverture");
        ownArticle("Prise");
        m_catalog->reload();
        QTRY_COMPARE(m_catalog->categories(),
                     defaultCategories() + QStringList({"Couverture", "Zinguerie"}));

        QSignalSpy changed(m_catalog.get(), &CatalogController::categoriesChanged);
        m_catalog->setSearch("x");
        QTest::qWait(50);
        QCOMPARE(changed.size(), 0);
        m_ui->typing = [](ProductForm &form) {
            form.setProperty("name", "Étanchéité");
            form.setProperty("category", "Abris");
        };
        m_catalog->setTab(CatalogController::ownTab);
        test::await(m_catalog->newArticle());
        QTRY_VERIFY(m_catalog->categories().contains("Abris"));
        QCOMPARE(m_catalog->categories().last(), "Zinguerie");
    }

    // Pages of a hundred articles in the list's order, also where a page
    // boundary falls between articles of the same category and name: each
    // article once, none skipped. The model tester reads on by itself.
    void pagesAcrossEqualArticles()
    {
        AppDb::instance().transaction([] {
            for (int i = 0; i < 230; ++i)
                storedProduct(i % 3 == 0 ? "Prise" : "Câble", "", "Électricité", i);
        });
        ownArticle("Attache", "Divers");
        CatalogListModel *products = m_catalog->products();
        m_catalog->setTab(CatalogController::ownTab);
        QCOMPARE(products->rowCount(), 100);
        QAbstractItemModelTester tester(products);
        QSignalSpy resets(products, &QAbstractItemModel::modelReset);
        while (products->canFetchMore({}))
            products->fetchMore({});
        QCOMPARE(resets.size(), 0);
        QList<Product> shown;
        for (int row = 0; row < products->rowCount(); ++row)
            shown << products->productAt(row);
        QCOMPARE(shown, AppDb::instance().products({}, false));
        QCOMPARE(shown.size(), 231);
        QCOMPARE(shown.first().name, "Attache");

        m_catalog->setCategory("Électricité");
        m_catalog->setSearch("Prise");
        while (products->canFetchMore({}))
            products->fetchMore({});
        QCOMPARE(products->rowCount(), 77);
        QCOMPARE(products->productAt(76).price, 228.0);
    }

    // "Mon article" on the maker's tab moves to the own tab first; the new
    // article is in the chosen category, one "pce" at 0 in the default
    // currency.
    void newArticle_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("category");
        QTest::newRow("maker's tab, a category") << 0 << "Plomberie";
        QTest::newRow("own tab, every category") << 1 << "";
    }

    void newArticle()
    {
        QFETCH(int, tab);
        QFETCH(QString, category);
        Settings::instance().set("default_currency", "CDF");
        m_catalog->reload();
        m_catalog->setTab(tab);
        m_catalog->setCategory(category);
        int tabWhenOpened = -1;
        Product given;
        m_ui->typing = [&](ProductForm &form) {
            tabWhenOpened = m_catalog->tab();
            given = form.article();
            QCOMPARE(form.property("price").toString(), "");
            QCOMPARE(form.property("unit").toString(), "pce");
            QCOMPARE(form.property("category").toString(), category);
            form.setProperty("name", "Robinet");
        };
        m_catalog->newArticleClicked();
        QCOMPARE(tabWhenOpened, 1);
        QCOMPARE(m_ui->titles, QStringList {"Nouvel article"});
        QCOMPARE(m_ui->opened[0].properties.value("categories").toStringList(),
                 m_catalog->categories());
        QVERIFY(!given.id);
        QCOMPARE(given.category, category);
        QCOMPARE(given.unit, "pce");
        QCOMPARE(given.price, 0.0);
        QCOMPARE(given.currency, "CDF");
        QCOMPARE(names(), QStringList {"Robinet"});
        const QList<Product> stored = AppDb::instance().products();
        QCOMPARE(stored.size(), 1);
        QVERIFY(!stored[0].remoteId);
        QCOMPARE(stored[0].currency, "CDF");
    }

    void newArticleWithoutDefaultCurrencyIsInDollars()
    {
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
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<QString>("storedUnit");
        QTest::newRow("blank unit") << "Prise"
                                    << ""
                                    << ""
                                    << "5"
                                    << "  " << true << 5.0 << "pce";
        QTest::newRow("grouped price with a comma") << "Prise"
                                                    << ""
                                                    << ""
                                                    << "1 250,5"
                                                    << "m" << true << 1250.5 << "m";
        QTest::newRow("point") << "Prise"
                               << ""
                               << ""
                               << "2.75"
                               << "m" << true << 2.75 << "m";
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
        QTest::newRow("trimmed") << "  Prise  "
                                 << " P1 "
                                 << " Électricité "
                                 << " 3 "
                                 << " m² " << true << 3.0 << "m²";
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
            QCOMPARE(form.priceError().isEmpty(), price != "12 €");
        };
        test::await(m_catalog->newArticle());
        const QList<Product> products = AppDb::instance().products();
        QCOMPARE(products.size(), stored ? 1 : 0);
        if (!stored)
            return;
        QCOMPARE(products[0].name, name.trimmed());
        QCOMPARE(products[0].reference, reference.trimmed());
        QCOMPARE(products[0].category, category.trimmed());
        QCOMPARE(products[0].price, storedPrice);
        QCOMPARE(products[0].unit, storedUnit);
    }

    // The price field starts empty for 0, else with at least one decimal.
    void priceText_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "";
        QTest::newRow("12") << 12.0 << "12,0";
        QTest::newRow("12.5") << 12.5 << "12,5";
        QTest::newRow("1250.75") << 1250.75 << "1250,75";
        QTest::newRow("0.1") << 0.1 << "0,1";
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
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the table") << "EUR" << -1 << "EUR"
                                      << "EUR";
        QTest::newRow("outside the table, kept") << "FCFA" << -1 << "USD"
                                                 << "FCFA";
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
        QTest::newRow("nothing typed") << "" << defaultCategories();
        QTest::newRow("capitals") << "ÉLEC" << QStringList({"Électricité", "Électronique"});
        QTest::newRow("inside") << "sol" << QStringList {"Énergie solaire"};
        QTest::newRow("none") << "zinc" << QStringList();
    }

    void categoryOffers()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offers);
        ProductForm form;
        form.setProperty("categories", defaultCategories());
        QCOMPARE(form.offers(typed), offers);
    }

    void editingAnOwnArticle()
    {
        const Product own = storedProduct("Prise", "P1", "Électricité", 12, "EUR");
        m_catalog->setTab(CatalogController::ownTab);
        QString priceShown;
        m_ui->typing = [&](ProductForm &form) {
            priceShown = form.property("price").toString();
            form.setProperty("name", "Prise étanche");
        };
        m_catalog->rowClicked(0);
        QCOMPARE(m_ui->titles, QStringList {"Modifier l'article"});
        QCOMPARE(priceShown, "12,0");
        QCOMPARE(names(), QStringList {"Prise étanche"});
        const QList<Product> stored = AppDb::instance().products();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, own.id);
        QCOMPARE(stored[0].reference, "P1");
    }

    void aCancelledDialogStoresNothing()
    {
        const Product own = ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        m_catalog->rowClicked(0);
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(AppDb::instance().products(), QList<Product> {own});
    }

    // The maker's articles are read-only here: neither a click nor a long
    // press does anything.
    void makersArticlesCannotBeChanged()
    {
        const Product maker = makerArticle("Câble");
        m_catalog->reload();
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
        m_catalog->rowHeld(rowOf("Prise"));
        QCOMPARE(m_ui->confirmations, QStringList {"Supprimer « Prise » ?"});
        QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        QCOMPARE(names(), left);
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
        const Product own = ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        refuseArticleChanges();
        m_ui->typing = [](ProductForm &form) { form.setProperty("name", "Robinet"); };
        m_ui->confirmAnswers << true;
        m_ui->fileAnswers << QList<PickedFile> {{"articles.csv", csv({"Désignation", "Robinet"})}};
        if (change == "new")
            test::await(m_catalog->newArticle());
        else if (change == "edit")
            m_catalog->rowClicked(0);
        else if (change == "delete")
            m_catalog->rowHeld(0);
        else
            test::await(m_catalog->importCatalog());
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QCOMPARE(AppDb::instance().products(), QList<Product> {own});
        QCOMPARE(names(), QStringList {"Prise"});
    }

    // The import is stored in one transaction: an article the store refuses
    // leaves out those before it too.
    void aRefusedImportStoresNothing()
    {
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE INSERT ON products "
                                  "WHEN NEW.name = 'Robinet' BEGIN SELECT RAISE(ABORT, 'disque "
                                  "plein'); END");
        m_ui->fileAnswers << QList<PickedFile> {
            {"articles.csv", csv({"Désignation;Prix", "Abri;5", "Robinet;7", "Tuile;1"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QVERIFY(AppDb::instance().products().isEmpty());
    }

    // From the file picked to the articles stored: what the person is told
    // at each step, and what is stored.
    void importing_data()
    {
        QTest::addColumn<QList<PickedFile>>("picked");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("stored");
        const PickedFile twoArticles {
            "mes articles.csv", csv({"Désignation;Prix;Unité", "Robinet;7,5;pce", "Tube;2;m"})};
        const QStringList question {
            "2 produits trouvés dans « mes articles.csv » (2 lignes lues).\n\nIls seront ajoutés "
            "à « Mes articles » (les articles identiques sont mis à jour)."};
        QTest::newRow("confirmed")
            << QList<PickedFile> {twoArticles} << true << question
            << QStringList {"2 produits importés."} << QStringList({"Robinet", "Tube", "Prise"});
        QTest::newRow("cancelled") << QList<PickedFile> {twoArticles} << false << question
                                   << QStringList() << QStringList {"Prise"};
        const PickedFile oneLeftOut {"tarif.csv",
                                     csv({"Désignation;Prix", "Robinet;7", ";5", "", "Tube;2"})};
        QTest::newRow("one row left out")
            << QList<PickedFile> {oneLeftOut} << true
            << QStringList {"2 produits trouvés dans « tarif.csv » (3 lignes lues, 1 ligne "
                            "ignorée : désignation vide).\n\nIls seront ajoutés à « Mes articles » "
                            "(les articles identiques sont mis à jour)."}
            << QStringList {"2 produits importés."} << QStringList({"Robinet", "Tube", "Prise"});
        const PickedFile threeLeftOut {
            "tarif.csv", csv({"Désignation;Prix", ";5", "Tube;2", " ;3", ";;", "  ;4"})};
        QTest::newRow("one article, rows left out")
            << QList<PickedFile> {threeLeftOut} << true
            << QStringList {"1 produit trouvé dans « tarif.csv » (4 lignes lues, 3 lignes "
                            "ignorées : désignation vide).\n\nIl sera ajouté à « Mes articles » "
                            "(les articles identiques sont mis à jour)."}
            << QStringList {"1 produit importé."} << QStringList({"Tube", "Prise"});
        QTest::newRow("nothing picked") << QList<PickedFile>() << true << QStringList()
                                        << QStringList() << QStringList {"Prise"};
        const PickedFile noArticle {"vide.csv", csv({"Désignation;Prix", ";5"})};
        QTest::newRow("no article")
            << QList<PickedFile> {noArticle} << true << QStringList()
            << QStringList {"Aucun produit trouvé. La 1re ligne doit contenir : Désignation, "
                            "Référence, Catégorie, Unité, Prix, Devise."}
            << QStringList {"Prise"};
        const PickedFile tooMany {"tarif.csv",
                                  "Désignation\n" + QByteArray("Tube\n").repeated(100'001)};
        QTest::newRow("too many articles")
            << QList<PickedFile> {tooMany} << true << QStringList()
            << QStringList {"Le fichier dépasse 100 000 articles."} << QStringList {"Prise"};
        const PickedFile notAWorkbook {"catalogue.xlsx", "Désignation;Prix\r\nRobinet;7"};
        QTest::newRow("unreadable")
            << QList<PickedFile> {notAWorkbook} << true << QStringList()
            << QStringList {"Fichier illisible. Enregistrez-le en Excel (.xlsx) ou CSV. ("
                            + unreadableReason(notAWorkbook) + ")"}
            << QStringList {"Prise"};
    }

    void importing()
    {
        QFETCH(QList<PickedFile>, picked);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, stored);
        QVERIFY(!messages.value(0).endsWith("()"));
        ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        m_ui->fileAnswers << picked;
        m_ui->confirmAnswers << confirmed;
        test::await(m_catalog->importCatalog());
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QCOMPARE(m_ui->fileRequests[0].extensions, QStringList({"xlsx", "csv", "txt"}));
        QVERIFY(!m_ui->fileRequests[0].images);
        QCOMPARE(m_ui->confirmations, questions);
        if (!questions.isEmpty())
            QCOMPARE(m_ui->confirmButtons, QStringList {"Importer"});
        QCOMPARE(m_ui->toasts, messages);
        QCOMPARE(storedNames(), stored);
        QCOMPARE(names(), stored);
        for (const Product &product : AppDb::instance().products())
            QVERIFY(!product.remoteId);
    }

    // The file is read and the articles stored on workers: the page says
    // what runs meanwhile and takes no second import, then asks and tells.
    void anImportShowsWhatItDoes()
    {
        QStringList texts;
        connect(m_catalog.get(), &CatalogController::importTextChanged, this,
                [&] { texts << m_catalog->importText(); });
        m_ui->fileAnswers << QList<PickedFile> {{"tarif.csv", csv({"Désignation", "Tube"})}};
        m_ui->confirmAnswers << true;
        m_catalog->importClicked();
        QVERIFY(m_catalog->isImporting());
        QCOMPARE(m_catalog->importText(), "Lecture de « tarif.csv »…");
        QVERIFY(m_ui->confirmations.isEmpty());
        m_catalog->importClicked();
        QCOMPARE(m_ui->fileRequests.size(), 1);

        QTRY_COMPARE(m_ui->toasts, QStringList {"1 produit importé."});
        QVERIFY(!m_catalog->isImporting());
        QCOMPARE(m_ui->confirmations.size(), 1);
        QCOMPARE(texts, QStringList({"Lecture de « tarif.csv »…", "",
                                     "Enregistrement de 1 produit…", ""}));
        QCOMPARE(storedNames(), QStringList {"Tube"});
        QCOMPARE(names(), QStringList {"Tube"});
    }

    // The imported articles are own articles: the page shows them on their
    // tab, whichever it showed before.
    void anImportShowsTheOwnArticles()
    {
        makerArticle("Câble");
        m_catalog->reload();
        QCOMPARE(m_catalog->tab(), int(CatalogController::makerTab));
        QSignalSpy categories(m_catalog.get(), &CatalogController::categoriesChanged);
        m_ui->fileAnswers << QList<PickedFile> {
            {"a.csv", csv({"Désignation;Catégorie", "Tube;Zinguerie"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        QCOMPARE(m_catalog->tab(), int(CatalogController::ownTab));
        QCOMPARE(names(), QStringList {"Tube"});
        QTRY_VERIFY(m_catalog->categories().contains("Zinguerie"));
    }

    void importedArticlesAreInTheDefaultCurrency()
    {
        Settings::instance().set("default_currency", "XAF");
        m_ui->fileAnswers << QList<PickedFile> {{"a.csv", csv({"Désignation;Prix", "Tube;2"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        QCOMPARE(AppDb::instance().products().first().currency, "XAF");
    }

    // The maker's catalogue downloaded on request: the spinner while it
    // runs, then what the download says, and the list and the status line
    // as it left them.
    void downloading()
    {
        LocalHttpServer server;
        server.answers << LocalHttpServer::Answer {
            200,
            {},
            makeWorkbook({{"Désignation", "Référence", "Prix"}, {"Câble 3G2,5", "C3G", "1.2"}})};
        QNetworkAccessManager network;
        SyncService sync(&network, server.url());
        m_catalog->setSyncService(&sync);
        m_catalog->reload();
        QSignalSpy syncing(m_catalog.get(), &CatalogController::syncingChanged);
        m_catalog->syncClicked();
        QVERIFY(m_catalog->isSyncing());
        QTRY_VERIFY(!m_catalog->isSyncing());
        QCOMPARE(syncing.size(), 2);
        QCOMPARE(m_ui->toasts, QStringList {"Catalogue ZELMAQ mis à jour : 1 produit."});
        QCOMPARE(names(), QStringList {"Câble 3G2,5"});
        QCOMPARE(m_catalog->statusLine(), "Catalogue ZELMAQ mis à jour le 05/03/2026 à 10:00");

        SyncService unreachable(&network, LocalHttpServer::closedPort());
        m_catalog->setSyncService(&unreachable);
        test::await(m_catalog->syncCatalog());
        QCOMPARE(m_ui->toasts.last(), noConnection);
        QCOMPARE(names(), QStringList {"Câble 3G2,5"});
        QVERIFY(!m_catalog->isSyncing());
    }

    // A download the page did not ask for (the one at start-up) shows on the
    // page as it ends: the maker's articles, their categories, the status
    // line. One that changes nothing leaves the page as it is.
    void aDownloadFromElsewhereShowsOnThePage()
    {
        LocalHttpServer server;
        server.answers << LocalHttpServer::Answer {
            200,
            {},
            makeWorkbook({{"Désignation", "Catégorie", "Prix"}, {"Gouttière", "Zinguerie", "9"}})};
        server.answers << LocalHttpServer::Answer {304, {}, {}};
        QNetworkAccessManager network;
        SyncService atStartUp(&network, server.url());
        m_catalog->setSyncService(&atStartUp);
        m_catalog->reload();
        QTRY_COMPARE(m_catalog->categories(), defaultCategories());
        QVERIFY(m_catalog->statusLine().contains("pas encore téléchargé"));

        QCOMPARE(test::await(atStartUp.syncCatalogFile()),
                 "Catalogue ZELMAQ mis à jour : 1 produit.");
        QCOMPARE(m_catalog->statusLine(), "Catalogue ZELMAQ mis à jour le 05/03/2026 à 10:00");
        QCOMPARE(names(), QStringList {"Gouttière"});
        QTRY_VERIFY(m_catalog->categories().contains("Zinguerie"));

        QSignalSpy reloaded(m_catalog->products(), &QAbstractItemModel::modelReset);
        QCOMPARE(test::await(atStartUp.syncCatalogFile()),
                 "Le catalogue ZELMAQ est déjà à jour.");
        QCOMPARE(reloaded.size(), 0);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    // A download already running (the one at start-up) is not this screen's:
    // no spinner for it, and a click says it runs.
    void aDownloadStartedElsewhere()
    {
        LocalHttpServer server;
        server.answers << LocalHttpServer::Answer {200, {}, {}, LocalHttpServer::Delivery::never};
        QNetworkAccessManager network;
        SyncService atStartUp(&network, server.url());
        atStartUp.setTimeLimit(std::chrono::milliseconds(300));
        QCoro::Task<QString> running = atStartUp.syncCatalogFile();
        QTRY_VERIFY(SyncService::isRunning());
        QVERIFY(!m_catalog->isSyncing());
        m_catalog->setSyncService(&atStartUp);
        test::await(m_catalog->syncCatalog());
        QCOMPARE(m_ui->toasts, QStringList {"Mise à jour déjà en cours."});
        QVERIFY(!m_catalog->isSyncing());
        test::await(running);
    }

    // The page left while its download runs: the download ends as usual,
    // and nothing is shown.
    void thePageLeftDuringADownloadShowsNothing()
    {
        QNetworkAccessManager network;
        SyncService unreachable(&network, LocalHttpServer::closedPort());
        m_catalog->setSyncService(&unreachable);
        QCoro::Task<> download = m_catalog->syncCatalog();
        QVERIFY(SyncService::isRunning());
        m_catalog.reset();
        test::await(download);
        QVERIFY(!SyncService::isRunning());
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void statusLine_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line");
        const QString never = "Catalogue ZELMAQ pas encore téléchargé (il se met à jour tout seul "
                              "dès qu’il y a internet)";
        QTest::newRow("never") << "" << never;
        QTest::newRow("unreadable") << "hier" << never;
        QTest::newRow("stored") << "2026-03-05T14:07:09.123"
                                << "Catalogue ZELMAQ mis à jour le 05/03/2026 à 14:07";
        QTest::newRow("early") << "2026-01-02T08:05:00"
                               << "Catalogue ZELMAQ mis à jour le 02/01/2026 à 08:05";
    }

    void statusLine()
    {
        QFETCH(QString, stored);
        QFETCH(QString, line);
        Settings::instance().set("catalog_last_sync_local", stored);
        m_catalog->reload();
        QCOMPARE(m_catalog->statusLine(), line);
    }

    void emptyTexts()
    {
        QCOMPARE(m_catalog->emptyText(),
                 "Aucun produit pour le moment. Le catalogue ZELMAQ se télécharge tout seul dès "
                 "qu’il y a internet (ou bouton ⟳ en haut).");
        m_catalog->setTab(CatalogController::ownTab);
        QCOMPARE(m_catalog->emptyText(),
                 "Aucun article. Ajoutez vos articles avec « Mon article » ou importez un fichier "
                 "Excel (bouton ⬆ en haut).");
        m_catalog->setSearch("evier");
        QCOMPARE(m_catalog->emptyText(), "Aucun article ne correspond à « evier ».");
        m_catalog->setTab(CatalogController::makerTab);
        QCOMPARE(m_catalog->emptyText(), "Aucun produit ne correspond à « evier ».");
    }
};

QTEST_MAIN(TestCatalogScreen)
#include "test_catalog_screen.moc"
