// The quote screens on a well-used file: what one keystroke costs in the
// designation's suggestions and in the product picker over the whole
// catalogue, the quote list over ten thousand quotes, and opening the editor
// on a long quote until its first frame. Then the quote list's pages on a
// file of a hundred thousand quotes made the same way.

#include "db.h"
#include "main.h"
#include "product_picker.h"
#include "quote_edit_screen.h"
#include "quotes_screen.h"
#include "store_data.h"
#include "temp_store.h"
#include "timing.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace velmor;

namespace {

// What a person types into a search, one keystroke at a time: words that
// match many articles, few, and none (the whole catalogue is then read).
const QStringList typed
    = {"c",       "câ", "câb", "câbl", "câble", "d",        "di",        "dis", "disj", "ref-01",
       "ref-012", "z",  "zq",  "zqx",  "zqxw",  "modèle 4", "modèle 42", "p",   "pr",   "pri"};

// Waits for what the screens read on a worker thread; a benchmark without it
// would measure nothing.
void waitFor(const std::function<bool()> &arrived)
{
    if (!QTest::qWaitFor(arrived, 60000)) {
        std::fprintf(stderr, "the catalogue never arrived\n");
        std::exit(1);
    }
}

// The suggestions for each of `texts` typed in turn into a line's designation.
double suggestKeystroke(const QStringList &texts)
{
    QuoteEditController editor;
    editor.load({});
    editor.loadArticles();
    waitFor([&] { return editor.hasArticles(); });
    QuoteLinesModel *lines = editor.lines();
    int at = 0;
    return bench::medianMs(texts.size() * 5, [&] {
        lines->setData(lines->index(0), texts.at(at++ % texts.size()),
                       QuoteLinesModel::DesignationRole);
    });
}

double pickerKeystroke()
{
    ProductPickerModel picker;
    picker.load();
    waitFor([&] { return picker.isLoaded(); });
    int at = 0;
    return bench::medianMs(typed.size() * 5,
                           [&] { picker.setSearch(typed.at(at++ % typed.size())); });
}

// The rows a window shows at once, drawn.
void drawFirstScreen(QuoteListModel *quotes)
{
    for (int row = 0; row < qMin(20, quotes->rowCount()); ++row) {
        for (int role = QuoteListModel::TitleRole; role <= QuoteListModel::StatusLabelRole; ++role)
            quotes->data(quotes->index(row), role);
    }
}

// The list ready to draw its first screen: the first page read, and the rows
// of one window made.
double firstPage(const QString &search = {})
{
    QuotesController list;
    list.setSearch(search);
    return bench::medianMs(11, [&] {
        list.reload();
        drawFirstScreen(list.quotes());
    });
}

// One more page as the person scrolls, at every depth down to the 22nd page.
double nextPage()
{
    QuotesController list;
    list.reload();
    QuoteListModel *quotes = list.quotes();
    return bench::medianMs(21, [&] { quotes->fetchMore({}); });
}

qint64 longQuote()
{
    Quote quote;
    quote.number = QStringLiteral("DEV-2026-9999");
    quote.clientName = QStringLiteral("Chantier long");
    for (int i = 0; i < 200; ++i) {
        QuoteItem item;
        item.designation = QStringLiteral("Article de la ligne %1").arg(i + 1);
        item.qty = 1 + i % 7;
        item.unitPrice = 12.5 + i;
        quote.items << item;
    }
    AppDb::instance().saveQuote(quote);
    return *quote.id;
}

double editorOpen()
{
    const qint64 id = longQuote();
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmor/screens/quotes/QuoteEditScreen.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    return bench::medianMs(7, [&] {
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("quoteId"), id}}, engine.rootContext()));
        auto *item = qobject_cast<QQuickItem *>(page.get());
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        frames.wait(5000);
    });
}

// The figures of the list of 100 000 quotes, named with `engine` after them.
void printLargerList(const char *engine)
{
    const auto name = [engine](const char *figure) { return QByteArray(figure) + engine; };
    bench::print(name("quotes_first_page_100k"), firstPage());
    bench::print(name("quotes_next_page_100k"), nextPage());
    // One client's quotes (one in five hundred): the first page is found
    // about halfway down the list.
    bench::print(name("quotes_search_first_page_100k"),
                 firstPage(QStringLiteral("SARL Dupont 480")));
    // The worst case: nothing matches, so every quote is read.
    bench::print(name("quotes_search_no_match_100k"), firstPage(QStringLiteral("Dupont 9999")));
}

} // namespace

int main(int argc, char **argv)
{
    velmor::bench::useHostEnvironment();
    QApplication app(argc, argv);
    registerQmlTypes();
    QTemporaryDir temporary;
    bench::fillStore(temporary.path());
    bench::print("suggest_keystroke", suggestKeystroke(typed));
    // The worst case: nothing matches, so the whole catalogue is read.
    bench::print("suggest_keystroke_no_match", suggestKeystroke({"zq", "zqx", "zqxw", "xw", "wq"}));
    bench::print("picker_keystroke", pickerKeystroke());
    bench::print("quote_list_model", firstPage());
    // The store's own share of the list, for comparison.
    bench::print("quote_list_query", bench::medianMs(11, [] { AppDb::instance().quotes(); }));
    bench::print("editor_open", editorOpen());
    // quote_list_model again, named like the figures of the larger file.
    bench::print("quotes_first_page_10k", firstPage());

    QTemporaryDir larger;
    bench::fillStore(larger.path(), {.quotes = 100000});
    printLargerList("");
    // The same data on a server over the loopback, when the run has one
    // (VELMOR_TEST_SERVER).
    if (const std::optional<StoreAddress> server = test::emptiedServerStore()) {
        bench::fillStore(*server, {.quotes = 100000});
        printLargerList("_postgresql");
    }
    AppDb::instance().close();
    return 0;
}
