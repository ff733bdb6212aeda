/*
 * Loads the program's QML components one by one in a real window and fails on any warning Qt emits
 * meanwhile. Each name from componentNames() becomes a test row; singletons are reached through a
 * property, and the others are created directly or inside a small piece of host QML. Sample values
 * fill the required properties between the two halves of component creation. Messages gather in
 * one global list, which is emptied before each test and must still be empty at its end. A last
 * test opens the whole application and walks through its destinations.
 */
#include "forms.h"
#include "main.h"
#include "models.h"
#include "models_invoice.h"
#include "models_site.h"
#include "qml_module.h"
#include "temp_store.h"
#include "test_main.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Global because a Qt message handler is a plain function and cannot carry an object. create()
// adds its errors here too, so one list explains a failure.
QStringList g_messages;

// Keeps warnings and anything graver, and drops debug and info messages. The previous handler is
// not called, so while this one is installed the messages appear only through the test's failure
// text.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << message;
}

// The writer starts with a page, so one drawing call is enough for a one-page document.
QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Devis"));
    return bytes;
}

// Values for the required properties of the components that have some. A new
// component with required properties gets its line here (or in hosts below
// when a value must be an item of the same scene).
QVariantMap requiredSamples(const QString &name)
{
    // The keys are QML property names and must match them exactly: a required property left
    // without a value makes creation fail.
    if (name == QLatin1String("StartupErrorApp"))
        return {{"errorText", "Erreur"}, {"trail", "Étape 1 sur 3"}};
    // The null is wrapped as a QObject pointer so that the required property counts as set while
    // holding no object.
    if (name == QLatin1String("ServerPasswordApp"))
        return {{"server", "marie@serveur:5432/velmor"},
                {"errorText", ""},
                {"startup", QVariant::fromValue<QObject *>(nullptr)}};
    if (name == QLatin1String("PageShortcut")) {
        // Static also because the map holds only its address: the item must outlive this call and
        // the component that uses it.
        static QQuickItem page; // made once the application is there
        return {{"page", QVariant::fromValue(&page)}};
    }
    // A real document, as the page would otherwise have an error to show instead of pages.
    if (name == QLatin1String("DocumentPreviewPage"))
        return {{"document", onePagePdf()}, {"fileName", "Devis_DEV-1.pdf"}};
    if (name == QLatin1String("QuoteLetterhead"))
        return {{"companyName", "Électro Kivu"},
                {"logo", ""},
                {"number", "DEV-2026-0001"},
                {"date", "05/03/2026"}};
    if (name == QLatin1String("ClientRow"))
        return {{"name", "Élodie Marchand"},
                {"initial", "É"},
                {"subtitle", "07 81 23 45 67 · elodie.marchand@example.com"},
                {"owed", "Doit 1 276,00 USD"}};
    // A partly paid invoice has both a remaining amount and a status label, so neither text is
    // laid out empty.
    if (name == QLatin1String("InvoiceRow"))
        return {{"number", "FAC-2026-0001"},
                {"client", "Établissements Kasongo"},
                {"date", "05/03/2026"},
                {"total", "1 276,00 USD"},
                {"remaining", "Reste 776,00 USD"},
                {"status", "partlyPaid"},
                {"statusLabel", "Partiellement payée"}};
    // The list holds one map per entry, so the component's repeated part is built at least once.
    // An empty list would load without testing it.
    if (name == QLatin1String("InvoiceReceivables"))
        return {{"ready", true},
                {"receivables",
                 QVariantList {QVariantMap {{"owed", "1 276,00 USD"},
                                            {"late", "dont 300,00 USD en retard"}}}}};
    if (name == QLatin1String("QuoteTableHeader"))
        return {{"currency", "USD"}};
    // Default-built values serve as blank records here and in the other dialogs below. They travel
    // as typed QVariants, since the dialogs read the fields of the C++ type.
    if (name == QLatin1String("ProductDialog"))
        return {{"product", QVariant::fromValue(Product {})}, {"categories", defaultCategories()}};
    if (name == QLatin1String("SiteDialog"))
        return {{"site", QVariant::fromValue(Site {})}};
    if (name == QLatin1String("SiteDashboardTile"))
        return {
            {"iconName", "schedule"}, {"figure", "2"}, {"label", "En retard"}, {"tint", "#EF6C00"}};
    // Over budget and late at once, so that both warnings are laid out. Spending is 1 250 against
    // a budget of 1 000, yet progress stays at 1.0: the excess is told by `overBudget`, not by a
    // ratio of 1.25.
    if (name == QLatin1String("SiteCard"))
        return {{"name", "Villa Tembaro"},
                {"status", "inProgress"},
                {"statusLabel", "En cours"},
                {"place", "Famille Tembaro · Goma"},
                {"hasBudget", true},
                {"progress", 1.0},
                {"overBudget", true},
                {"spending", "Dépensé : 1 250,00 USD / 1 000,00 USD"},
                {"tasks", "Tâches : 1/3"},
                {"endText", "Fin : 05/03/2026"},
                {"late", true}};
    if (name == QLatin1String("SiteDetailScreen"))
        return {{"siteId", 1}};
    if (name == QLatin1String("SiteDetailRow"))
        return {{"iconName", "receipt"},  {"accent", false},
                {"title", "Ciment"},      {"subtitle", "05/03/2026 · Matériel"},
                {"amount", "120,00 USD"}, {"signedByClient", false},
                {"done", false},          {"late", false}};
    if (name == QLatin1String("SiteSummaryRow"))
        return {{"label", "Budget prévu"}, {"value", "1 000,00 USD"}};
    if (name == QLatin1String("SiteSummaryBar"))
        return {{"ratio", 0.5}, {"barColor", QColor("#0D3B8C")}};
    if (name == QLatin1String("SiteSummaryTab"))
        return {{"summary", QVariantMap {{"status", "En cours"}, {"budget", "0,00 USD"}}}};
    if (name == QLatin1String("ExpenseDialog"))
        return {{"expense", QVariant::fromValue(Expense {})}, {"currency", "USD"}};
    if (name == QLatin1String("PaymentDialog"))
        return {{"payment", QVariant::fromValue(Payment {})}, {"currency", "USD"}};
    // The amount is text, as typed in a field, while the limits are numbers. It equals the
    // creditable 100, the highest value that fits.
    if (name == QLatin1String("CreditNoteDialog"))
        return {{"amount", "100"},
                {"reason", ""},
                {"currency", "USD"},
                {"creditable", 100.0},
                {"paid", 0.0}};
    if (name == QLatin1String("InvoiceFigures"))
        return {{"figures", QVariantList {QVariantMap {{"label", "Total HT"},
                                                       {"value", "330,00 USD"},
                                                       {"strong", false}}}}};
    // Both figures are equal, which stands for a quote with nothing billed so far.
    if (name == QLatin1String("DepositDialog"))
        return {{"currency", "USD"}, {"quoteTotal", 1276.0}, {"leftToBill", 1276.0}};
    if (name == QLatin1String("TaskDialog"))
        return {{"task", QVariant::fromValue(SiteTask {})}};
    if (name == QLatin1String("SettingsImageTile"))
        return {{"tile",
                 QVariantMap {{"key", "signature_b64"},
                              {"title", "Signature"},
                              {"subtitle", "Dessinez-la ou importez une photo."},
                              {"drawable", true},
                              {"image", ""},
                              {"removable", true}}}};
    if (name == QLatin1String("ReportPhotoTile"))
        return {{"source", ""}};
    if (name == QLatin1String("UpdateDialog"))
        return {{"title", "Nouvelle version 1.4.0 disponible"},
                {"message", "Devises plus rapides.\n\nVos devis et réglages sont conservés."}};
    // Reached by components without required properties, and by those placed in a host, whose QML
    // sets the values itself.
    return {};
}

// The pieces of the quote editor, each given the editor's controller (on a
// new quote) or what it takes of it.
const QHash<QString, QByteArray> editorPieces = {
    {"QuoteClientRows", "QuoteClientRows { body: editor.body }"},
    {"QuoteTermsFields", "QuoteTermsFields { controller: editor }"},
    {"QuoteSheetTop",
     "QuoteSheetTop { body: editor.body; companyName: editor.companyName; logo: editor.logo; "
     "number: editor.number; date: editor.date }"},
    {"QuoteSheetBottom", "QuoteSheetBottom { body: editor.body }"},
    {"QuoteBottomBar", "QuoteBottomBar { controller: editor }"},
    {"QuoteTotalsPanel", "QuoteTotalsPanel { totals: editor.body.totals }"},
    {"QuoteLineRow",
     "ListView { id: lines; anchors.fill: parent; model: editor.body.lines\n"
     "delegate: QuoteLineRow { view: lines; body: editor.body } }"},
    {"ProductSuggestionsPopup", "ProductSuggestionsPopup { suggestions: editor.body.suggestions }"},
};

// The pieces of the settings page, each given the page's controller.
const QHash<QString, QByteArray> settingsPieces = {
    {"SettingsField", "SettingsField { controller: settings; key: \"company_name\" }"},
    {"SettingsModeRow",
     "SettingsModeRow { controller: settings; label: \"Imprévus\"; "
     "key: \"contingency_value\"; mode: settings.contingencyMode }"},
};

// QML that holds the components needing other items of their scene.
QByteArray host(const QString &name)
{
    // Each text returned here is a complete QML document, while the empty result at the end tells
    // load() to use the component's own file. UiHost needs a real StackView, which only an id in
    // the same document can supply.
    if (name == QLatin1String("UiHost"))
        return "import QtQuick.Controls\nimport Velmor\n"
               "Pane { StackView { id: stack } UiHost { stack: stack } }";
    if (name == QLatin1String("MenuButton"))
        return "import QtQuick.Controls\nimport Velmor\n"
               "MenuButton { menu: entries; Menu { id: entries; MenuItem { text: \"Supprimer\" } } "
               "}";
    // The button and the menu refer to each other, which works only through ids within one
    // document.
    if (name == QLatin1String("ActionsMenu"))
        return "import QtQuick.Controls\nimport Velmor\n"
               "MenuButton { id: more; menu: entries\n"
               "ActionsMenu { id: entries; button: more; MenuItem { text: \"Supprimer\" } } }";
    if (name == QLatin1String("SiteDashboardPanel"))
        return "import QtQuick\nimport Velmor\nItem {\nSitesController { id: sites }\n"
               "SiteDashboardPanel { dashboard: sites.dashboard }\n}";
    // Both components take the same controller, so their name is spliced into a shared text,
    // giving for example "InvoiceTermsFields { controller: invoice }".
    if (name == QLatin1String("InvoiceTermsFields") || name == QLatin1String("InvoiceAccountPanel"))
        return "import QtQuick\nimport Velmor\nItem {\nInvoiceEditController { id: invoice }\n"
            + name.toUtf8() + " { controller: invoice }\n}";
    if (settingsPieces.contains(name))
        return "import QtQuick\nimport Velmor\nItem {\nSettingsController { id: settings }\n"
            + settingsPieces.value(name) + "\n}";
    // start() runs in Component.onCompleted, after the bindings were first evaluated. Each piece
    // is therefore tested twice over: with a controller not yet started, then with the new quote.
    if (editorPieces.contains(name))
        return "import QtQuick\nimport Velmor\nItem {\n"
               "QuoteEditController { id: editor; Component.onCompleted: start(undefined, "
               "undefined) }\n"
            + editorPieces.value(name) + "\n}";
    return {};
}

} // namespace

// Every QML file of the program loads, lays out and (for popups) opens without
// a single warning: a missing QML import package, a misspelt property or a
// binding that fails shows up here rather than in the person's hands.
class TestQmlModule : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and built once. As members are destroyed in reverse order, the engine
    // goes before the window and the window before the store, the same order cleanupTestCase()
    // follows.
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    // What was installed before init(), put back by cleanup(). Each init() needs its cleanup(), or
    // `collect` would be saved as its own predecessor.
    QtMessageHandler m_previousHandler = nullptr;

    // An object from QML source text, or null with the errors in the messages.
    std::unique_ptr<QObject> create(const QByteArray &source)
    {
        // The URL names no existing resource. It only gives the source a place from which to
        // resolve relative names and a label in error messages.
        QQmlComponent component(m_engine.get());
        component.setData(source, QUrl(QStringLiteral("qrc:/test/Source.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            g_messages << component.errorString();
        return object;
    }

    // Creates `name` in the window; for popups also opens and closes it.
    void load(const QString &name)
    {
        // Creation is split in two so that values, parent and size are in place before
        // completeCreate() finishes the bindings and runs the completion handlers. A failed check
        // leaves only this function, but the test is already marked as failed.
        QQmlComponent component(m_engine.get());
        if (host(name).isEmpty())
            component.loadUrl(componentUrl(name));
        else
            component.setData(host(name), QUrl(QStringLiteral("qrc:/test/Host.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.beginCreate(m_engine->rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        component.setInitialProperties(object.get(), requiredSamples(name));
        if (auto *item = qobject_cast<QQuickItem *>(object.get())) {
            // This sets the visual parent only; the unique_ptr remains the owner and deletes the
            // item when the function ends.
            item->setParentItem(m_window->contentItem());
            item->setSize(m_window->size());
        } else {
            // A popup is not an item, so it gets the window's content as its QObject parent.
            // Deleting it through the unique_ptr also removes it from that parent, so it is not
            // deleted twice.
            object->setParent(m_window->contentItem());
        }
        component.completeCreate();
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        // Tested by class name because QQuickPopup belongs to Qt's private headers. Menus and
        // dialogs derive from it and take this path as well.
        if (object->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(object.get(), "open");
            // Opening and closing may be animated: `opened` turns true only after the enter
            // transition, and `visible` turns false only after the exit one. Both are therefore
            // polled.
            QTRY_VERIFY(object->property("opened").toBool());
            QMetaObject::invokeMethod(object.get(), "close");
            QTRY_VERIFY(!object->property("visible").toBool());
        }
        // Lets the event loop run for 50 ms, so that warnings from delayed work arrive while the
        // object still exists and before the caller checks the list.
        QTest::qWait(50);
    }

private slots:
    // Types are registered before any QML that imports them is compiled. The window is shown
    // because popups need a visible one to open in.
    void initTestCase()
    {
        registerQmlTypes();
        m_store = std::make_unique<TempStore>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 720);
        m_window->show();
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_engine);
        // Guards the table of the next test: with an empty component list it would have no row and
        // nothing would be checked.
        QVERIFY(componentNames().contains(QStringLiteral("VelmorApp")));
    }

    // Runs before each row, not just each function, so a warning is charged to the component that
    // caused it.
    void init()
    {
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(collect);
    }

    void cleanup() { qInstallMessageHandler(m_previousHandler); }

    // The engine owns the QML singletons it has created, so it goes first, while the window and
    // the store are still there for them.
    void cleanupTestCase()
    {
        m_engine.reset();
        m_window.reset();
        m_store.reset();
    }

    void loadsWithoutWarning_data()
    {
        // One row per component, named after it, so a single one can be run alone, as in
        // "loadsWithoutWarning:ClientRow". Sorting keeps the order the same between runs.
        QTest::addColumn<QString>("name");
        QStringList names = componentNames();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void loadsWithoutWarning()
    {
        QFETCH(QString, name);
        // QML does not allow a singleton to be instantiated. Binding a property to its name makes
        // the engine create it, and a non-null QObject proves that it worked.
        if (isSingletonComponent(name)) {
            const auto user
                = create("import QtQml\nimport Velmor\nQtObject { readonly property var instance: "
                         + name.toUtf8() + " }");
            QVERIFY(user && user->property("instance").value<QObject *>());
        } else {
            load(name);
        }
        // The messages themselves are the failure text, one per line.
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }

    // The shell creates each destination's page only when it is selected.
    void everyDestinationLoadsWithoutWarning()
    {
        // Same sequence as in load(), written out here because the application must stay alive
        // while its pages are visited.
        QQmlComponent component(m_engine.get(), componentUrl(QStringLiteral("VelmorApp")));
        std::unique_ptr<QObject> app(component.beginCreate(m_engine->rootContext()));
        QVERIFY2(app, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(app.get());
        root->setParentItem(m_window->contentItem());
        root->setSize(m_window->size());
        component.completeCreate();
        QObject *home = root->findChild<QObject *>(QStringLiteral("home"));
        // Goes through indexes 0 to 6, waiting after each so that the page is built and laid out.
        // A destination added at index 7 would not be visited until this bound is raised. The
        // argument is a QVariant because that is how QML functions take untyped parameters.
        for (int index = 0; index < 7; ++index) {
            QVERIFY(QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, index)));
            QTest::qWait(50);
        }
        // Narrows the application from 1280 to 600 once the pages have been visited, so bindings
        // that depend on the width are evaluated again and must stay silent too.
        root->setWidth(600);
        QTest::qWait(50);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }
};

VELMOR_TEST_MAIN(TestQmlModule)
#include "test_qml_module.moc"
