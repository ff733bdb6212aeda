/*
 * Checks the search boxes in two ways: as functions that tell whether one stored record is found
 * for a typed text, and through the application window, where a text without a match must produce
 * its French sentence. The table of searches is crossed with the table of typed texts, so a row
 * added to either widens the whole grid. Records go through the AppDb and SiteDb singletons, so
 * each test opens its TempStore or AppWindow before anything is saved. Text folding is tested on
 * its own first, on a QString and on UTF-8 bytes.
 */
#include "app_window.h"
#include "client_picker.h"
#include "db.h"
#include "product_form.h"
#include "product_picker.h"
#include "product_suggestions.h"
#include "qml_ui.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "site_db.h"
#include "startup.h"
#include "store_reader.h"
#include "temp_store.h"
#include "test_main.h"
#include "text_fold.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

using namespace velmor;
using namespace velmor::test;

namespace {

// The pointers hold UTF-8 literals; folding_data() turns them into QString with fromUtf8, since a
// Latin-1 conversion would break the accents.
struct Folding
{
    const char *name;
    const char *text;
    const char *folded;
};

const QList<Folding> foldings = {
    {"ASCII", "Dupont SARL 12", "dupont sarl 12"},
    {"French accents", "Élève à l'Hôtel, Noël, ÇA", "eleve a l'hotel, noel, ca"},
    {"ligatures", "Œuvre, cœur, Æ, æ", "oeuvre, coeur, ae, ae"},
    {"apostrophes", "d’œuvre ‘x’", "d'oeuvre 'x'"},
    {"compatibility forms", "m² ﬁl 1\u00A0000 10\u202F%", "m2 fil 1 000 10 %"},
    {"other scripts", "ΣΟΦΊΑ Ёлка", "σοφια елка"},
    {"signs kept", "10 % a_b [x] 🙂", "10 % a_b [x] 🙂"},
    {"empty", "", ""},
};

// Whether a list searched for `typed` shows the one record it holds, whose
// searched text is `stored`.
using Search = std::function<bool(const QString &stored, const QString &typed)>;

bool quoteList(const QString &stored, const QString &typed)
{
    Quote quote;
    quote.clientName = stored;
    AppDb::instance().saveQuote(quote);
    return !AppDb::instance().quotes(typed).isEmpty();
}

bool clientList(const QString &stored, const QString &typed)
{
    Client client;
    client.name = stored;
    AppDb::instance().saveClient(client);
    return !AppDb::instance().clients(typed).isEmpty();
}

bool catalogue(const QString &stored, const QString &typed)
{
    storedProduct(stored, "", "", 1);
    return !AppDb::instance().products(typed).isEmpty();
}

// Shared by the two site searches and the window test, which need only the saved row and ignore
// the returned Site.
Site storedSite(const QString &name)
{
    Site site;
    site.name = name;
    SiteDb::instance().saveSite(site);
    return site;
}

bool siteList(const QString &stored, const QString &typed)
{
    storedSite(stored);
    return !SiteDb::instance().sites(typed).isEmpty();
}

// The site list's summary, read on a connection of its own as its worker does.
bool siteSummary(const QString &stored, const QString &typed)
{
    storedSite(stored);
    // A second connection sees only committed rows, so this search would also miss a site that
    // saveSite left in an open transaction.
    StoreReader reader(AppDb::instance().address());
    return !SiteDb::siteFigures(reader, typed).isEmpty();
}

// Nothing is written to the store: the picker is handed its list and filters it in memory, so this
// search has no row for the server.
bool clientPicker(const QString &stored, const QString &typed)
{
    Client client;
    client.name = stored;
    ClientPickerModel picker;
    picker.setClients(QVariant::fromValue(QList<Client> {client}));
    picker.setSearch(typed);
    return picker.rowCount() == 1;
}

bool productPicker(const QString &stored, const QString &typed)
{
    storedProduct(stored, "", "", 1);
    ProductPickerModel picker;
    picker.load();
    // load() finishes later, so the event loop has to run until isLoaded() turns true; a search
    // set earlier would be judged on a list that may still be empty.
    if (!QTest::qWaitFor([&] { return picker.isLoaded(); }))
        return false;
    picker.setSearch(typed);
    return picker.rowCount() == 1;
}

// What a quote line's designation suggests as it is typed.
bool suggestions(const QString &stored, const QString &typed)
{
    Product product;
    product.name = stored;
    // Declared before the suggestions built on it, so that it is destroyed after them.
    ProductCatalog catalog;
    catalog.setProducts({product});
    ProductSuggestions suggested(catalog, [](const Product &) { return QString(); });
    suggested.search(0, typed);
    return suggested.rowCount() == 1;
}

// The categories the article dialog offers for what is typed in its field.
bool categoryOffers(const QString &stored, const QString &typed)
{
    ProductForm form;
    form.setProperty("categories", QStringList {stored});
    // The offer must be the stored spelling, not the folded or typed one: "societe evier" has to
    // offer "Société Évier".
    return form.offers(typed) == QStringList {stored};
}

// The searches of the store come first: they run on both engines.
constexpr int storeSearches = 5;
// The test data carries an index into this list, and indexes below storeSearches get server rows
// as well. A new store search therefore goes before "client picker" and raises storeSearches;
// without the raise, "site summary" would move to index 5 and lose its server rows.
const QList<std::pair<const char *, Search>> searches = {
    {"quote list", quoteList},
    {"client list", clientList},
    {"catalogue", catalogue},
    {"site list", siteList},
    {"site summary", siteSummary},
    {"client picker", clientPicker},
    {"product picker", productPicker},
    {"suggestions", suggestions},
    {"category offers", categoryOffers},
};

// The rows with `found` false catch a search that matches too much: in an SQL LIKE, an unescaped
// "1%0" would match "Remise 100" and "lot_a" would match "Lot-A".
struct SearchCase
{
    const char *name;
    const char *stored;
    const char *typed;
    bool found;
};

// What a French speaker types and what it must find, the same in every search.
const QList<SearchCase> searchCases = {
    {"accents left out", "Société Évier", "societe evier", true},
    {"accented capitals", "Société", "SOCIÉTÉ", true},
    {"an accent typed, none stored", "Evier inox", "évier", true},
    {"an accented capital stored", "Évier inox", "EVIER", true},
    {"œ written out", "Main-d’œuvre", "main-d'oeuvre", true},
    {"Œ written out", "ŒUVRE", "oeuvre", true},
    {"æ written out", "Ex æquo", "ex aequo", true},
    {"other letters", "Ångström Çà", "angstrom ca", true},
    {"%, not a wildcard", "Remise 100", "1%0", false},
    {"% stored", "Remise 10 %", "10 %", true},
    {"_, not a wildcard", "Lot-A", "lot_a", false},
    {"_ stored", "Lot_A", "lot_a", true},
    {"another text", "Dupont", "Martin", false},
};

// A search that finds nothing says so with what was typed, wherever it is typed.
struct EmptyResult
{
    const char *name;
    int destination; // of the navigation; -1 for the quote editor
    const char *editorGesture; // what opens the picker in the editor's body
    const char *searchField;
    const char *text;
};

// Each sentence quotes "evier", the text the test types, so the two must change together. Only the
// rows with destination -1 name a gesture.
const QList<EmptyResult> emptyResults = {
    {"quote list", 0, "", "search", "Aucun devis ne correspond à « evier »."},
    {"invoice list", 1, "", "search", "Aucune facture ne correspond à « evier »."},
    {"site list", 2, "", "search", "Aucun chantier ne correspond à « evier »."},
    {"catalogue", 3, "", "search", "Aucun produit ne correspond à « evier »."},
    {"client list", 4, "", "search", "Aucun client ne correspond à « evier »."},
    {"client picker", -1, "clientClicked", "clientSearch",
     "Aucun client ne correspond à « evier »."},
    {"product picker", -1, "catalogClicked", "productSearch",
     "Aucun produit ne correspond à « evier »."},
};

// Takes the first descendant that casts to the controller and does not wait: the result is null
// until the editor exists.
QuoteEditController *editorIn(const AppWindow &app)
{
    for (QObject *object : descendants(app.root())) {
        if (auto *editor = qobject_cast<QuoteEditController *>(object))
            return editor;
    }
    return nullptr;
}

// The first shown object under `root` whose text is `text`.
QObject *shownText(QObject *root, const QString &text)
{
    // An object without one of these properties gives an invalid QVariant, which reads as an empty
    // text or false, so it is passed over without a type check. This holds only while the text
    // looked for is not empty.
    for (QObject *object : descendants(root)) {
        if (object->property("text").toString() == text && object->property("visible").toBool())
            return object;
    }
    return nullptr;
}

} // namespace

// Every search of the program, as a French speaker types: letter case and
// accents aside, "%" and "_" as the characters they are; and what a search
// that finds nothing says.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        for (const auto &[name, text, folded] : foldings)
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(folded);
    }
    // The store's SQL function folds the UTF-8 bytes as the screens fold a QString.
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldedText(text), folded);
        std::string bytes;
        foldUtf8(text.toStdString(), bytes);
        QCOMPARE(QString::fromStdString(bytes), folded);
    }

    void bytesThatAreNotUtf8AreKept()
    {
        std::string folded;
        // 0xC3 opens a two-byte sequence that "(" cannot continue, 0xFF never occurs in UTF-8, and
        // 0xE9 announces two more bytes but "t" follows. These bytes are copied as they are while
        // the text around them still folds: "A" gives "a" and the valid pair C3 A9 gives "e".
        foldUtf8("A\xC3(\xFF\xE9t\xC3\xA9", folded);
        // A \x escape swallows all the hex digits after it; the "t" after \xE9 is what ends it
        // before the "e".
        QCOMPARE(folded, std::string("a\xC3(\xFF\xE9te"));
    }

    void everySearchFindsWhatIsTyped_data()
    {
        QTest::addColumn<int>("search");
        QTest::addColumn<StoreEngine>("engine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // Nine searches by 13 cases give 117 rows on SQLite, and the first five searches give 65
        // more on the server.
        for (int search = 0; search < searches.size(); ++search) {
            for (const SearchCase &each : searchCases) {
                QTest::addRow("%s: %s", searches.at(search).first, each.name)
                    << search << StoreEngine::sqlite << QString::fromUtf8(each.stored)
                    << QString::fromUtf8(each.typed) << each.found;
                if (search < storeSearches)
                    QTest::addRow("%s on the server: %s", searches.at(search).first, each.name)
                        << search << StoreEngine::postgresql << QString::fromUtf8(each.stored)
                        << QString::fromUtf8(each.typed) << each.found;
            }
        }
    }
    void everySearchFindsWhatIsTyped()
    {
        QFETCH(int, search);
        QFETCH(StoreEngine, engine);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // Asked before the store is opened, so that a machine without a server skips these rows
        // instead of failing to connect.
        if (engine == StoreEngine::postgresql && !testServer())
            QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).");
        // A new store for each row: a record left by an earlier row could turn a "not found" case
        // into a match.
        TempStore store(engine);
        QCOMPARE(searches.at(search).second(stored, typed), found);
    }

    void anEmptyResultSaysWhatWasSearched_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("editorGesture");
        QTest::addColumn<QString>("searchField");
        QTest::addColumn<QString>("text");
        for (const EmptyResult &each : emptyResults) {
            QTest::newRow(each.name) << each.destination << QString(each.editorGesture)
                                     << QString(each.searchField) << QString::fromUtf8(each.text);
        }
    }
    void anEmptyResultSaysWhatWasSearched()
    {
        QFETCH(int, destination);
        QFETCH(QString, editorGesture);
        QFETCH(QString, searchField);
        QFETCH(QString, text);
        AppWindow app({1000, 800});
        QVERIFY(app.root());
        QVERIFY(app.showAndWaitForFrame());
        // None of the texts given here contains "evier", so the lists of quotes, products, clients
        // and sites are emptied by the search and not for want of records.
        storedQuote("DEV-2026-0001", {}, "Dupont");
        storedProduct("Prise", "P1", "Électricité", 5, "USD", QString("XL:P1"));
        Client client {{}, "Awa Traoré", "0700", "", ""};
        AppDb::instance().saveClient(client);
        storedSite("Villa");

        if (destination >= 0) {
            // Q_ARG must name the parameter's exact type, and an untyped QML function takes
            // QVariant, so the int is wrapped in one.
            QMetaObject::invokeMethod(app.find("home"), "select", Q_ARG(QVariant, destination));
        } else {
            app.ui()->open("QuoteEditScreen", {});
            // editorIn() looks only once, so the sheet has to be there first.
            QTRY_VERIFY_WITH_TIMEOUT(app.find("sheet"), 5000);
            QuoteEditController *editor = editorIn(app);
            QVERIFY(editor);
            QMetaObject::invokeMethod(editor->body(), editorGesture.toLatin1());
        }
        QQuickItem *field = nullptr;
        // The lookup is repeated at each poll because the field may not exist yet; a null result
        // stops the expression before isVisible() is called on it.
        QTRY_VERIFY((field = app.findAs<QQuickItem>(searchField)) && field->isVisible());
        field->forceActiveFocus();
        // Key events go to the item with active focus, so typing any earlier could miss the field
        // and leave the list unsearched.
        QTRY_VERIFY(field->hasActiveFocus());
        app.type("evier");
        QTRY_VERIFY(shownText(app.root(), text));
    }
};

VELMOR_TEST_MAIN(TestSearch)
#include "test_search.moc"
