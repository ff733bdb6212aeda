/*
 * Drives a QuoteEditController the way a user would and checks what its line, suggestion and
 * picker models then show. A test first stores articles and settings, then builds the editor,
 * types into a field by row and role, and reads the result back from the model, from quote() or
 * from the store. Suggestions depend on articles that are loaded asynchronously, so tests that
 * handle the loading themselves wait for it before they look at rows. Sheets are answered from a
 * queue in m_ui that must be filled before the controller opens them.
 */
#include "await.h"
#include "format.h"
#include "product_picker.h"
#include "quote_editor_fixture.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "store_reader.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

// The lines of a quote in the editor: typed, added and deleted, the
// articles suggested while a designation is typed, and those picked from
// the catalogue.
class TestQuoteLines : public QuoteEditorTestCase
{
    Q_OBJECT

private slots:
    // Lines.

    void typingMarksTheQuoteChanged()
    {
        // The line is 2 at 5 USD, so typing 3 must give 3 × 5 = 15,00 USD in the totals. The spy
        // is made after the editor, so it counts only signals caused by the typing.
        auto controller = editorOn({line("Prise", 2, 5)});
        QSignalSpy amounts(controller->totals(), &QuoteTotals::amountsChanged);
        type(*controller, 0, QuoteLinesModel::QuantityRole, "3");
        QVERIFY(controller->isDirty());
        QVERIFY(!amounts.isEmpty());
        QCOMPARE(controller->totals()->materials(), "15,00 USD");
    }

    // The new line goes to the end: with one line present, lineAdded must carry row 1, which is
    // what the view needs to put the focus there. The line itself equals a default QuoteItem, yet
    // adding it already makes the quote dirty.
    void addingALineFocusesIt()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        // Watches the model from here on and fails the test if its row signals and its contents
        // disagree, so it has to be attached before the change under test.
        QAbstractItemModelTester tester(controller->lines());
        QSignalSpy added(controller.get(), &QuoteEditController::lineAdded);
        controller->addLine();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].toInt(), 1);
        QCOMPARE(controller->quote().items[1], QuoteItem());
        QVERIFY(controller->isDirty());
    }

    // Deleting a row moves the following ones up, and deleting the only row leaves one blank line
    // in its place, so the editor still has a row to type in.
    void deletingLines()
    {
        auto controller = editorOn({line("Prise", 2, 5), line("Interrupteur", 1, 4)});
        QAbstractItemModelTester tester(controller->lines());
        controller->deleteLine(0);
        // Both the quote and the model are checked, since the deletion has to reach the two of
        // them: "Interrupteur" moves from row 1 to row 0.
        QCOMPARE(controller->quote().items, QList<QuoteItem> {line("Interrupteur", 1, 4)});
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Interrupteur");
        QVERIFY(controller->isDirty());
        controller->deleteLine(0);
        QCOMPARE(controller->quote().items, QList<QuoteItem> {QuoteItem()});
        QCOMPARE(controller->lines()->rowCount(), 1);
    }

    // Suggestions.

    void suggestions_data()
    {
        // Qt Test runs suggestions() once for each row below, matching the columns to QFETCH by
        // name and type.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // "c" occurs in all three stored names, so the empty list shows that one character is too
        // short to search on, not that nothing matched.
        QTest::newRow("one character") << "c" << QStringList();
        // Case is ignored for the accented letter too, and the names come out sorted although the
        // test stores "Câble 2,5" first.
        QTest::newRow("two characters of a name")
            << "CÂ" << QStringList({"Câble 1,5", "Câble 2,5"});
        // The blanks around the text are dropped, and "x9" is found inside the reference "DX9-16"
        // whatever its case.
        QTest::newRow("reference only") << " x9 " << QStringList({"Disjoncteur"});
        QTest::newRow("no match") << "zz" << QStringList();
    }

    void suggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        storedProduct("Câble 2,5", "", "Électricité", 2);
        storedProduct("Câble 1,5", "C15", "Électricité", 1);
        storedProduct("Disjoncteur", "DX9-16", "Électricité", 9);
        auto controller = editor();
        ProductSuggestions *suggestions = controller->suggestions();
        QAbstractItemModelTester tester(suggestions);
        type(*controller, 0, QuoteLinesModel::DesignationRole, typed);
        QStringList shown;
        for (int i = 0; i < suggestions->rowCount(); ++i)
            shown << suggestions->data(suggestions->index(i), ProductSuggestions::NameRole)
                         .toString();
        QCOMPARE(shown, names);
        // The list remembers the line being typed even when it has no rows to show, so this holds
        // for the rows without a match as well.
        QCOMPARE(suggestions->line(), 0);
    }

    // Ten articles match but only eight rows are offered. A rate is the number of units for one
    // USD, so 10 EUR at 0,8 is shown as 10 / 0,8 = 12,50 USD.
    void suggestionsShowTheFirstEightWithTheirConvertedPrice()
    {
        Settings::instance().set("rate_EUR", "0,8");
        // Odd numbers get a remote id and even ones none. That id is what MakerRole reports, hence
        // true for "Lampe 1" and false for "Lampe 0" below.
        for (int i = 0; i < 10; ++i)
            storedProduct(QStringLiteral("Lampe %1").arg(i), QStringLiteral("L%1").arg(i),
                          "Éclairage", 10, "EUR",
                          i % 2 ? std::optional(QStringLiteral("Z%1").arg(i)) : std::nullopt);
        auto controller = editor();
        // Typing on a second line makes line() return 1, which a list that always answered with
        // the first line would fail.
        controller->addLine();
        type(*controller, 1, QuoteLinesModel::DesignationRole, "lampe");
        ProductSuggestions *suggestions = controller->suggestions();
        QCOMPARE(suggestions->rowCount(), 8);
        QCOMPARE(suggestions->line(), 1);
        const QModelIndex second = suggestions->index(1);
        QCOMPARE(suggestions->data(second, ProductSuggestions::NameRole), "Lampe 1");
        QCOMPARE(suggestions->data(second, ProductSuggestions::SubtitleRole), "L1 · Éclairage");
        QCOMPARE(suggestions->data(second, ProductSuggestions::PriceRole), "12,50 USD");
        QCOMPARE(suggestions->data(second, ProductSuggestions::MakerRole), true);
        QCOMPARE(suggestions->data(suggestions->index(0), ProductSuggestions::MakerRole), false);
    }

    // The articles arrive a moment after the editor opens: what was typed
    // meanwhile is answered then, unless the line is no longer being typed.
    void suggestionsTypedBeforeTheArticlesArrive_data()
    {
        QTest::addColumn<bool>("stillTyping");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("still typing") << true << QStringList({"Câble 1,5", "Câble 2,5"});
        QTest::newRow("line left") << false << QStringList();
    }

    // The text typed too early is not lost: the list stays empty but keeps its line, and fills
    // itself when the articles arrive. Clearing the list in between drops the line, so the late
    // articles find nothing to answer.
    void suggestionsTypedBeforeTheArticlesArrive()
    {
        QFETCH(bool, stillTyping);
        QFETCH(QStringList, names);
        storedProduct("Câble 2,5", "", "Électricité", 2);
        storedProduct("Câble 1,5", "C15", "Électricité", 1);
        // Built by hand instead of with editor(), so that the test decides when the articles start
        // loading and can type before they are there.
        QuoteEditController controller;
        controller.setUi(m_ui.get());
        controller.load({});
        controller.addLine();
        QSignalSpy arrived(&controller, &QuoteEditController::articlesLoaded);
        controller.loadArticles();
        controller.loadArticles(); // read once
        type(controller, 1, QuoteLinesModel::DesignationRole, "câ");
        ProductSuggestions *suggestions = controller.suggestions();
        QCOMPARE(suggestions->rowCount(), 0);
        // Stands for leaving the field: after clear() the line is -1, and it must still be -1 once
        // the articles have come.
        if (!stillTyping)
            suggestions->clear();

        // Runs the event loop until the articles are in, or fails after the timeout. A plain
        // QVERIFY would look too early.
        QTRY_VERIFY(controller.hasArticles());
        QCOMPARE(arrived.size(), 1);
        QStringList shown;
        for (int i = 0; i < suggestions->rowCount(); ++i)
            shown << suggestions->data(suggestions->index(i), ProductSuggestions::NameRole)
                         .toString();
        QCOMPARE(shown, names);
        QCOMPARE(suggestions->line(), stillTyping ? 1 : -1);
        // Leaves time for a second articlesLoaded, which would show that the second loadArticles()
        // had started a read of its own.
        QTest::qWait(50);
        QCOMPARE(arrived.size(), 1);
    }

    // Left before its articles arrived: they are dropped once read, and the
    // worker's reader, kept for the next read, closes with the others.
    void anEditorLeftWhileItsArticlesAreReadIsLeftAlone()
    {
        storedProduct("Câble 2,5", "", "Électricité", 2);
        // Held by pointer so that it can be destroyed in the middle of the test, right after the
        // read has started.
        auto controller = std::make_unique<QuoteEditController>();
        controller->load({});
        controller->loadArticles();
        controller.reset();
        // Waits for the read under way.
        closeKeptReaders();
        // Lets the event loop deliver whatever the read has posted, now that its controller is
        // gone. A result still aimed at the destroyed object would do its harm here.
        QTest::qWait(50);
        // A reader left open would add its own connection name to this list.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList({"velmor"}));
    }

    // An empty rate means that the setting is not written. That row comes after two rows that set
    // 0,8, so it relies on each row starting without a rate; with 0,8 still in place its price
    // would be 12,5 and not 10.
    void choosingAnArticle_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("expectedQuantity");
        QTest::addColumn<QString>("expectedPrice");
        QTest::newRow("quantity kept") << "3"
                                       << "0,8"
                                       << "3"
                                       << "12,5";
        // A quantity of 0 would make the chosen article worth nothing, so it becomes 1. Any other
        // quantity in this table stays as typed.
        QTest::newRow("quantity 0 becomes 1") << "0"
                                              << "0,8"
                                              << "1"
                                              << "12,5";
        // Without a rate the 10 EUR cannot be converted, and the number goes into the field
        // unchanged.
        QTest::newRow("no rate: own price") << "2"
                                            << ""
                                            << "2"
                                            << "10";
    }

    // The quantity is typed before the article is chosen, to show that the choice fills in
    // designation, unit and price around it. Choosing also empties the suggestions, and the
    // designation becomes the name with the reference in brackets.
    void choosingAnArticle()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, expectedQuantity);
        QFETCH(QString, expectedPrice);
        if (!rate.isEmpty())
            Settings::instance().set("rate_EUR", rate);
        storedProduct("Projecteur LED", "PL-50", "Éclairage", 10, "EUR", "ZX-1");
        auto controller = editor();
        type(*controller, 0, QuoteLinesModel::QuantityRole, quantity);
        type(*controller, 0, QuoteLinesModel::DesignationRole, "proj");
        QCOMPARE(controller->suggestions()->rowCount(), 1);
        controller->suggestionChosen(0, 0);
        QCOMPARE(controller->suggestions()->rowCount(), 0);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Projecteur LED (PL-50)");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::QuantityRole), expectedQuantity);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::UnitRole), "pce");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), expectedPrice);
        const QuoteItem &item = controller->quote().items[0];
        // The field holds text and the item a number; reading the text back with parseNum checks
        // that the two agree.
        QCOMPARE(item.unitPrice, parseNum(expectedPrice));
        QCOMPARE(item.productRemoteId, "ZX-1");
    }

    // Articles from the catalogue.

    void articlesFromTheCatalogReplaceTheEmptyLines()
    {
        const Product socket = storedProduct("Prise", "P1", "Électricité", 5);
        const Product cable = storedProduct("Câble", "", "Électricité", 2, "USD", "Z-9");
        auto controller = editor();
        QAbstractItemModelTester tester(controller->lines());
        // A quantity alone does not make a line count as filled, so this one is dropped when the
        // articles come in.
        type(*controller, 0, QuoteLinesModel::QuantityRole, "4"); // still empty
        controller->addLine();
        // A price is enough to keep a line, even without a designation. Of the three lines only
        // this one survives, and the two articles follow it, which gives the three items checked
        // below.
        type(*controller, 1, QuoteLinesModel::PriceRole, "7"); // priced: kept
        controller->addLine();

        ProductPickerModel picker;
        picker.load();
        QTRY_VERIFY(picker.isLoaded());
        // Ticked in the reverse of the list order, so that the items below show which order wins:
        // the one in which the articles were ticked.
        picker.toggle(1); // "Prise" comes after "Câble" in the list
        picker.toggle(0);
        // Queued under the name of the component before addFromCatalog() opens it, since the
        // answer is taken at that moment.
        m_ui->openAnswers["ProductPickerSheet"] << picker.result();
        test::await(controller->addFromCatalog());

        QCOMPARE(m_ui->opened[0].component, "ProductPickerSheet");
        const QList<QuoteItem> &items = controller->quote().items;
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].unitPrice, 7.0);
        QCOMPARE(items[1], controller->itemFrom(socket));
        QCOMPARE(items[1].designation, "Prise (P1)");
        QCOMPARE(items[2], controller->itemFrom(cable));
        QCOMPARE(items[2].productRemoteId, "Z-9");
    }

    // A fresh quote has one empty line. The articles take its place instead of following it, so
    // two picks give two rows and not three.
    void twoArticlesOnAFreshQuote()
    {
        storedProduct("Prise", "P1", "Électricité", 5);
        storedProduct("Câble", "", "Électricité", 2);
        auto controller = editor();
        ProductPickerModel picker;
        picker.load();
        QTRY_VERIFY(picker.isLoaded());
        picker.toggle(0);
        picker.toggle(1);
        m_ui->openAnswers["ProductPickerSheet"] << picker.result();
        test::await(controller->addFromCatalog());
        QCOMPARE(controller->lines()->rowCount(), 2);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Câble");
        QCOMPARE(field(*controller, 1, QuoteLinesModel::DesignationRole), "Prise (P1)");
        // Leaving saves the quote, after which it can be read back from the store by its id.
        controller->leave();
        QCOMPARE(stored(*controller->quote().id).items.size(), 2);
    }

    // The first call finds no answer queued, as when the sheet is closed; the second gets an empty
    // list. Neither may touch the lines or mark the quote changed.
    void aDismissedPickerChangesNothing()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        test::await(controller->addFromCatalog());
        m_ui->openAnswers["ProductPickerSheet"] << QVariant::fromValue(QList<Product>());
        test::await(controller->addFromCatalog());
        QCOMPARE(controller->quote().items.size(), 1);
        QVERIFY(!controller->isDirty());
    }

    // Search and category narrow the same list together, while the ticks belong to the articles
    // and not to the rows, so they outlive any change of filter.
    void productPicker()
    {
        storedProduct("Câble rigide", "CR-3", "Électricité", 2, "EUR");
        storedProduct("Caméra dôme", "", "Vidéosurveillance", 45, "USD", "Z-1");
        storedProduct("Disjoncteur", "DJ-câb", "Électricité", 9);
        storedProduct("Tuyau", "", " Plomberie fine ", 3);
        ProductPickerModel picker;
        QAbstractItemModelTester tester(&picker);
        QCOMPARE(picker.addLabel(), "Ajouter 0 produit au devis");
        picker.load();
        // Loading is asynchronous: right after load() there are no rows yet.
        QCOMPARE(picker.rowCount(), 0);
        QTRY_VERIFY(picker.isLoaded());
        // Only three categories are in use here, so the list also offers ones without articles.
        // The one typed by hand comes last, without its outer blanks.
        QCOMPARE(picker.categories().size(), 16);
        QCOMPARE(picker.categories().last(), "Plomberie fine");
        QCOMPARE(picker.rowCount(), 4);
        // Category then name, as the store orders them.
        QCOMPARE(picker.data(picker.index(0), ProductPickerModel::NameRole), "Tuyau");
        // Row 2 is "Câble rigide", because "É" sorts after the plain "V" of "Vidéosurveillance".
        // The price stays in the article's own currency, unlike in the suggestions.
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::PriceRole), "2,00 EUR/pce");
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::SubtitleRole),
                 "CR-3 · Électricité");
        // With no reference to show, the subtitle is the category alone, without a separator.
        QCOMPARE(picker.data(picker.index(1), ProductPickerModel::SubtitleRole),
                 "Vidéosurveillance");

        picker.setSearch("CÂB");
        QCOMPARE(picker.rowCount(), 2); // name or reference
        // Row numbers are those of the filtered list: row 1 is "Disjoncteur" here, found by its
        // reference "DJ-câb", and row 3 once the filters are gone.
        picker.toggle(1);
        QCOMPARE(picker.addLabel(), "Ajouter 1 produit au devis");
        picker.setCategory("Vidéosurveillance");
        // Both filters apply at once: neither article found by "CÂB" belongs to this category.
        // Emptying the search brings "Caméra dôme" back.
        QCOMPARE(picker.rowCount(), 0);
        picker.setSearch("");
        QCOMPARE(picker.rowCount(), 1);
        picker.toggle(0);
        picker.setCategory("");
        QCOMPARE(picker.data(picker.index(3), ProductPickerModel::SelectedRole), true);
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::SelectedRole), false);
        QCOMPARE(picker.selectedCount(), 2);
        QCOMPARE(picker.addLabel(), "Ajouter 2 produits au devis");
        QStringList names;
        for (const Product &product : picker.result().value<QList<Product>>())
            names << product.name;
        // In the order of ticking, although "Caméra dôme" comes first in the list.
        QCOMPARE(names, QStringList({"Disjoncteur", "Caméra dôme"}));
        picker.setSearch("rigide ");
        QCOMPARE(picker.rowCount(), 0); // the search is not trimmed
        // Space with no current row after a search asks for row -1.
        picker.toggle(-1);
        // The list is empty, so row 0 is out of range as well; both calls must leave the two ticks
        // alone.
        picker.toggle(0);
        QCOMPARE(picker.selectedCount(), 2);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included below it, or
// its meta-object would be missing at link time.
VELMOR_TEST_MAIN(TestQuoteLines)
#include "test_quote_lines.moc"
