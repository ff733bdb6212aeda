#include "app_window.h"
#include "catalog_screen.h"
#include "clock.h"
#include "db.h"
#include "qml_ui.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

QQuickItem *item(QObject *object)
{
    return qobject_cast<QQuickItem *>(object);
}

} // namespace

// The catalogue as the person uses it: the gestures on the rows, the
// keyboard, and the article dialog's fields.
class TestCatalogViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppWindow> m_app;
    CatalogController *m_catalog = nullptr;

    // The program on the catalogue page, showing what the store holds then.
    void start(const QSize &size = {1000, 800})
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        // Keys reach the window once it is active.
        QVERIFY(QTest::qWaitForWindowActive(window()));
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }

    void openCatalogue(int tab = 0)
    {
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 3));
        QTRY_VERIFY((m_catalog = m_app->root()->findChild<CatalogController *>()));
        m_catalog->setTab(tab);
        QTRY_VERIFY(m_app->find("productList") || m_app->find("emptyText"));
    }

    QList<QQuickItem *> rows() const { return shown(m_app->root(), "productRow"); }

    QQuickWindow *window() { return &m_app->window(); }

    QQuickItem *focused() { return window()->activeFocusItem(); }

    // Whether the focus is in the item named `name`.
    bool focusIn(const QString &name)
    {
        QQuickItem *target = item(m_app->find(name));
        return target && focused() && (focused() == target || target->isAncestorOf(focused()));
    }

    // The confirm dialog on screen, or null.
    QObject *question() const
    {
        for (QObject *popup : m_app->openPopups()) {
            if (popup->property("message").isValid())
                return popup;
        }
        return nullptr;
    }

    static QStringList storedNames()
    {
        QStringList names;
        for (const Product &product : AppDb::instance().products())
            names << product.name;
        return names;
    }

    void pressAndHold(QQuickItem *row)
    {
        QTest::mousePress(window(), Qt::LeftButton, {}, centreOf(row));
        QTest::qWait(1000);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, centreOf(row));
    }

private slots:
    void cleanup()
    {
        m_app.reset();
        m_catalog = nullptr;
        Clock::setNowForTesting(std::nullopt);
    }

    // A right click and a long press both ask to delete an own article; the
    // maker's articles react to neither.
    void gesturesOnARow_data()
    {
        QTest::addColumn<bool>("rightClick");
        QTest::addColumn<bool>("maker");
        QTest::newRow("right click, own") << true << false;
        QTest::newRow("long press, own") << false << false;
        QTest::newRow("right click, maker's") << true << true;
        QTest::newRow("long press, maker's") << false << true;
    }

    void gesturesOnARow()
    {
        QFETCH(bool, rightClick);
        QFETCH(bool, maker);
        start();
        storedProduct("Prise", "P1", "Électricité", 5, "USD",
                      maker ? std::optional<QString>("XL:P1") : std::nullopt);
        storedProduct("Tube", "T1", "Plomberie", 2, "USD",
                      maker ? std::optional<QString>("XL:T1") : std::nullopt);
        openCatalogue(maker ? 0 : 1);
        QTRY_COMPARE(rows().size(), 2);
        QQuickItem *prise = rows().last(); // Plomberie comes before Électricité
        if (rightClick)
            QTest::mouseClick(window(), Qt::RightButton, {}, centreOf(prise));
        else
            pressAndHold(prise);
        if (maker) {
            QTest::qWait(300);
            QVERIFY(m_app->openPopups().isEmpty());
            QCOMPARE(storedNames(), QStringList({"Tube", "Prise"}));
            return;
        }
        QObject *asked = nullptr;
        QTRY_VERIFY((asked = question()));
        QCOMPARE(asked->property("message").toString(), "Supprimer « Prise » ?");
        QVERIFY(m_app->find("productFields") == nullptr);
        QMetaObject::invokeMethod(findDescendant(asked, "okButton"), "clicked");
        QTRY_COMPARE(rows().size(), 1);
        QCOMPARE(storedNames(), QStringList {"Tube"});
    }

    // The catalogue without a mouse: Ctrl+F and Tab reach the search, the
    // arrows walk the list, Enter opens an own article and Delete asks to
    // delete it; Escape closes what opened and nothing else.
    void keyboard()
    {
        start();
        storedProduct("Prise", "P1", "Électricité", 5);
        storedProduct("Prise double", "P2", "Électricité", 9);
        storedProduct("Tube", "T1", "Plomberie", 2);
        openCatalogue(1);
        QTRY_COMPARE(rows().size(), 3);

        // The list as the person left it, then Ctrl+F.
        item(m_app->find("productList"))->forceActiveFocus();
        // A page's shortcuts answer once the window has taken the page in.
        QTest::qWait(100);
        m_app->press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(focusIn("search"));
        m_app->type("pri");
        QTRY_COMPARE(rows().size(), 2);
        QCOMPARE(m_catalog->search(), "pri");
        m_app->press(Qt::Key_Down);
        QVERIFY(focusIn("productList"));
        QQuickItem *list = item(m_app->find("productList"));
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        m_app->press(Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);

        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(m_app->find("productFields"));
        QTRY_VERIFY(focusIn("name"));
        QCOMPARE(item(m_app->find("name"))->property("text").toString(), "Prise double");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("productFields"));
        QTRY_VERIFY(focusIn("productList"));

        m_app->press(Qt::Key_Delete);
        QObject *asked = nullptr;
        QTRY_VERIFY((asked = question()));
        QCOMPARE(asked->property("message").toString(), "Supprimer « Prise double » ?");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!question());
        QCOMPARE(storedNames().size(), 3);

        // Tab goes round the page and comes back to the search.
        QTRY_VERIFY(focusIn("productList"));
        for (int i = 0; i < 40 && !focusIn("search"); ++i)
            m_app->press(Qt::Key_Tab);
        QVERIFY(focusIn("search"));

        // The catalogue keeps nothing unsaved: another destination shows at once.
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 0));
        QCOMPARE(m_app->find("home")->property("currentIndex").toInt(), 0);
    }

    // The dialog's fields reach the article as typed: the category chosen
    // among the offers, the price read as written, a blank unit stored as
    // "pce"; "Enregistrer" waits for a designation, marking it until one is
    // typed.
    void theDialogWritesTheArticle()
    {
        start();
        openCatalogue(0);
        QMetaObject::invokeMethod(m_app->find("newArticle"), "clicked");
        QTRY_VERIFY(m_app->find("productFields"));
        QCOMPARE(m_catalog->tab(), 1);
        QTRY_VERIFY(focusIn("name"));

        QMetaObject::invokeMethod(m_app->find("saveButton"), "clicked");
        QTest::qWait(200);
        QVERIFY(m_app->find("productFields"));
        QVERIFY(storedNames().isEmpty());
        QCOMPARE(m_app->find("name")->property("error").toString(), "Désignation obligatoire");

        m_app->type("  Robinet ");
        QCOMPARE(m_app->find("name")->property("error").toString(), QString());
        m_app->press(Qt::Key_Tab);
        m_app->type("R-12");
        m_app->press(Qt::Key_Tab);
        QVERIFY(focusIn("category"));
        m_app->type("SOL");
        QObject *offers = m_app->find("offers");
        QTRY_VERIFY(offers->property("visible").toBool());
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!offers->property("visible").toBool());
        QVERIFY(m_app->find("productFields"));
        m_app->press(Qt::Key_Backspace);
        QTRY_VERIFY(offers->property("visible").toBool());
        m_app->press(Qt::Key_Down);
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(!offers->property("visible").toBool());
        QCOMPARE(item(m_app->find("category"))->property("text").toString(), "Énergie solaire");

        m_app->press(Qt::Key_Tab);
        QVERIFY(focusIn("price"));
        m_app->type("1 250,5");
        m_app->press(Qt::Key_Tab);
        QVERIFY(focusIn("unit"));
        m_app->press(Qt::Key_A, Qt::ControlModifier);
        m_app->press(Qt::Key_Backspace);
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(!m_app->find("productFields"));
        const QList<Product> stored = AppDb::instance().products();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].name, "Robinet");
        QCOMPARE(stored[0].reference, "R-12");
        QCOMPARE(stored[0].category, "Énergie solaire");
        QCOMPARE(stored[0].price, 1250.5);
        QCOMPARE(stored[0].unit, "pce");
        QTRY_COMPARE(rows().size(), 1);
    }

    // The category offers push the fields below them down rather than cover
    // them: a click on "Prix" while they are shown lands in "Prix", closes
    // them and leaves the category as typed.
    void aClickBelowTheOffersLandsThere()
    {
        start();
        openCatalogue(1);
        QMetaObject::invokeMethod(m_app->find("newArticle"), "clicked");
        QTRY_VERIFY(focusIn("name"));
        item(m_app->find("category"))->forceActiveFocus();
        m_app->type("e");
        QObject *offers = m_app->find("offers");
        QTRY_VERIFY(offers->property("visible").toBool());
        // Where the fields are once the window has laid them out again.
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        QQuickItem *price = item(m_app->find("price"));

        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(price));
        QTRY_VERIFY(focusIn("price"));
        QTRY_VERIFY(!offers->property("visible").toBool());
        QCOMPARE(item(m_app->find("category"))->property("text").toString(), "e");
        m_app->type("12");
        QCOMPARE(price->property("text").toString(), "12");
    }

    // Pictures of the catalogue for a person to look at, written to the
    // folder named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400);
            QVERIFY(window()->grabWindow().save(folder + "/" + name + ".png"));
        };
        start({1280, 800});
        openCatalogue(0);
        shoot("catalog-maker-empty");
        m_catalog->setTab(1);
        shoot("catalog-own-empty");

        const QStringList kinds
            = {"Câble rigide", "Disjoncteur",       "Prise", "Caméra IP", "Panneau solaire",
               "Tube PVC",     "Détecteur de fumée"};
        const QStringList categories
            = {"Électricité",     "Électricité", "Électricité",      "Vidéosurveillance",
               "Énergie solaire", "Plomberie",   "Sécurité incendie"};
        const QStringList units = {"m", "pce", "pce", "pce", "pce", "m", "pce"};
        AppDb::instance().transaction([&] {
            for (int i = 0; i < 420; ++i) {
                const int kind = i % kinds.size();
                Product product;
                product.name = QStringLiteral("%1 modèle %2").arg(kinds[kind]).arg(i / 7 + 1);
                product.reference = i % 5 == 0
                    ? QString()
                    : QStringLiteral("ZQ-%1").arg(i, 4, 10, QLatin1Char('0'));
                product.category = i % 11 == 0 ? QString() : categories[kind];
                product.unit = units[kind];
                product.price = 0.85 + i * 3.75;
                product.currency = i % 6 == 0 ? "EUR" : i % 9 == 0 ? "CDF" : "USD";
                if (i < 300)
                    product.remoteId = QStringLiteral("XL:ZQ-%1").arg(i);
                AppDb::instance().saveProduct(product);
            }
        });
        Settings::instance().set("catalog_last_sync_local", "2026-03-04T18:42:10.000");
        m_catalog->setTab(0);
        m_catalog->reload();
        shoot("catalog-maker");
        m_catalog->setCategory("Énergie solaire");
        shoot("catalog-maker-category");
        m_catalog->setCategory("");
        m_catalog->setTab(1);
        shoot("catalog-own");
        m_catalog->rowClicked(3);
        QTRY_VERIFY(m_app->find("productFields"));
        shoot("catalog-dialog-edit");
        QMetaObject::invokeMethod(m_app->find("offerArrow"), "clicked");
        shoot("catalog-dialog-offers");
        for (QObject *popup : m_app->openPopups())
            QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!m_app->find("productFields"));
        m_app->window().resize(480, 860);
        m_catalog->newArticleClicked();
        QTRY_VERIFY(m_app->find("productFields"));
        shoot("catalog-dialog-new-narrow");
    }
};

VELMOR_TEST_MAIN(TestCatalogViews)
#include "test_catalog_views.moc"
