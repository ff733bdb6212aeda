/*
 * Drives the application window with mouse clicks and key presses, then checks the texts, colours
 * and visibility of the items on screen. Most tests start with openInvoices, which builds the
 * window, stores the sample invoices, goes to the invoice list and waits for its rows and sums
 * before swapping in a FakeUi that records what would be opened. The client row test builds its
 * own window instead. What a test leaves in the members is released in cleanup, window first.
 */
#include "app_window.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "invoice_list_fixtures.h"
#include "invoices_screen.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Keeps the order of `items`, so callers can compare against an ordered list. An item without a
// "text" property gives an empty string rather than being left out.
QStringList texts(const QList<QQuickItem *> &items)
{
    QStringList found;
    for (const QQuickItem *item : items)
        found << item->property("text").toString();
    return found;
}

} // namespace

// The invoice list as the person sees it: the sums at its top, the chips,
// the rows and the way into the editor; and what a client owes on the
// client list.
class TestInvoicesViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppWindow> m_app;
    std::unique_ptr<FakeUi> m_ui;
    // Both pointers are looked up in the window's object tree, not owned: they are valid only
    // after openInvoices and until m_app is reset.
    InvoicesController *m_controller = nullptr;
    QQuickItem *m_list = nullptr;
    InvoiceMix m_mix;

    // The program on its "Factures" destination with storedInvoiceMix (for
    // a stored client when `storedClient`), its editor only recorded by a FakeUi.
    void openInvoices(const QSize &size = {1000, 800}, bool storedClient = false)
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        Client client {{}, "Établissements Kasongo", "0812 345 678", "contact@kasongo.cd", ""};
        if (storedClient)
            AppDb::instance().saveClient(client);
        // Saving fills in client.id, so the invoices then belong to the stored client. Unsaved,
        // the id is empty and the mix is made for client 42. The mix is stored before the
        // destination is selected, so the list finds it when it opens.
        m_mix = storedInvoiceMix(client.id.value_or(42));
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 1));
        // The assignment runs again at each try, so m_list ends up set to the item as soon as the
        // page has created it.
        QTRY_VERIFY((m_list = m_app->findAs<QQuickItem>("invoiceList")));
        QTRY_COMPARE(m_list->property("count").toInt(), 5);
        m_controller = m_app->root()->findChild<InvoicesController *>();
        QVERIFY(m_controller);
        // The sums come from a worker, later than the rows; without this wait a test could still
        // see the placeholder.
        QTRY_VERIFY(m_controller->receivablesReady());
        m_ui = std::make_unique<FakeUi>();
        m_controller->setUi(m_ui.get());
        // The quote list shown first goes at the event loop's next turn, and
        // its shortcuts with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Chip 0 is "Toutes"; 1 to 3 are the filters, in the order of chips_data.
    QQuickItem *chip(int index)
    {
        return qobject_cast<QQuickItem *>(
            findDescendant(m_app->find("filters"), "chip" + QString::number(index)));
    }

    // The view gives null for a row it has not created, so ask only for rows near the visible
    // part.
    QQuickItem *row(int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, index));
        return item;
    }

    // The click goes to the window at the item's centre, not to the item itself, so the item must
    // be on screen and uncovered.
    void click(QQuickItem *item)
    {
        QTest::mouseClick(&m_app->window(), Qt::LeftButton, {}, centreOf(item));
    }

    // One "component id" text per opening, oldest first. A blank invoice has no invoiceId, so its
    // text ends with the space.
    QStringList openedInvoices() const
    {
        QStringList opened;
        for (const FakeUi::Opened &each : m_ui->opened)
            opened << each.component + " " + each.properties.value("invoiceId").toString();
        return opened;
    }

private slots:
    // The controller holds a plain pointer to m_ui, so the window goes before the FakeUi.
    // Unpinning the clock keeps a date set in one test from reaching the next.
    void cleanup()
    {
        m_app.reset();
        m_ui.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // A tap on a chip shows its invoices and marks it; "Toutes" shows them all again.
    void chips_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("rows");
        // Three of the five rows: the two issued and the late one. The draft and the paid invoice
        // are left out.
        QTest::newRow("À encaisser") << 1 << "À encaisser" << 3;
        QTest::newRow("En retard") << 2 << "En retard" << 1;
        QTest::newRow("Payées") << 3 << "Payées" << 1;
    }

    // The fetched `chip` hides the method of the same name, hence this->chip() throughout.
    void chips()
    {
        QFETCH(int, chip);
        QFETCH(QString, label);
        QFETCH(int, rows);
        openInvoices();
        QCOMPARE(this->chip(0)->property("text").toString(), "Toutes");
        QVERIFY(this->chip(0)->property("selected").toBool());
        QCOMPARE(this->chip(chip)->property("text").toString(), label);

        click(this->chip(chip));
        QTRY_COMPARE(m_list->property("count").toInt(), rows);
        QCOMPARE(m_controller->filterLabel(), label);
        QVERIFY(this->chip(chip)->property("selected").toBool());
        QVERIFY(!this->chip(0)->property("selected").toBool());

        click(this->chip(0));
        QTRY_COMPARE(m_list->property("count").toInt(), 5);
        QVERIFY(this->chip(0)->property("selected").toBool());
    }

    // At the top, what is owed in each currency and, in red, what of it is late.
    void whatIsOwedAtTheTop()
    {
        openInvoices();
        // Dollars add up what remains on the issued and the late invoice: 1 276 + 200 = 1 476. The
        // 876 draft is not owed yet.
        QCOMPARE(texts(shown(m_app->root(), "owed")), QStringList({"50 000 CDF", "1 476,00 USD"}));
        const QList<QQuickItem *> late = shown(m_app->root(), "late");
        // A single text, since nothing in CDF is late.
        QCOMPARE(texts(late), QStringList {"dont 200,00 USD en retard"});
        QCOMPARE(late.first()->property("color").value<QColor>(), QColor("#D32F2F"));
        QVERIFY(shown(m_app->root(), "receivablesText").isEmpty());
    }

    // Each status in its colour, what remains beside the total.
    void rowsShowStatusAndWhatRemains()
    {
        openInvoices();
        const QStringList labels = texts(shown(m_list, "statusLabel"));
        QCOMPARE(labels, QStringList({"Émise", "Émise", "Brouillon", "En retard", "Payée"}));
        const QList<QQuickItem *> statuses = shown(m_list, "statusLabel");
        QCOMPARE(statuses.at(0)->property("color").value<QColor>(), QColor("#1E88E5"));
        QCOMPARE(statuses.at(2)->property("color").value<QColor>(), QColor("#607D8B"));
        QCOMPARE(statuses.at(3)->property("color").value<QColor>(), QColor("#D32F2F"));
        QCOMPARE(statuses.at(4)->property("color").value<QColor>(), QColor("#2E7D32"));
        // Three texts for five rows: the draft and the paid invoice show no remaining amount.
        QCOMPARE(texts(shown(m_list, "remaining")),
                 QStringList({"Reste 50 000 CDF", "Reste 1 276,00 USD", "Reste 200,00 USD"}));
    }

    // A row, Enter on the current row, the button and Ctrl+N all open the editor.
    void opensTheEditor()
    {
        openInvoices();
        click(row(1));
        // Row 1 is FAC-2026-0003, whose id the mix keeps as `recent`.
        QTRY_COMPARE(openedInvoices(),
                     QStringList {"InvoiceEditScreen " + QString::number(m_mix.recent)});

        click(m_app->findAs<QQuickItem>("newInvoice"));
        QTRY_COMPARE(m_ui->opened.size(), 2);
        QCOMPARE(m_ui->opened.at(1).properties, QVariantMap());

        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(m_ui->opened.size(), 3);
        QCOMPARE(m_ui->opened.at(2).properties, QVariantMap());

        // Return reaches the list only while it has the focus. Row 3 is the late invoice, after
        // the two issued ones and the draft.
        m_list->forceActiveFocus();
        m_list->setProperty("currentIndex", 3);
        m_app->press(Qt::Key_Return);
        QTRY_COMPARE(m_ui->opened.size(), 4);
        QCOMPARE(m_ui->opened.at(3).properties.value("invoiceId").toLongLong(), m_mix.late);
    }

    // A search that finds nothing says so; a chip without invoices says which.
    void emptyList()
    {
        openInvoices();
        auto *search = m_app->findAs<QQuickItem>("search");
        search->forceActiveFocus();
        m_app->type("zzz");
        // The list itself is hidden when it has no rows, and the notice takes its place.
        QTRY_VERIFY(!m_list->isVisible());
        QQuickItem *notice = m_app->findAs<QQuickItem>("emptyText");
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->property("text").toString(), "Aucune facture ne correspond à « zzz ».");
        QCOMPARE(notice->property("hint").toString(), QString());
    }

    // A client with invoices still owed says how much on its row, in orange.
    void aClientsRowSaysWhatItOwes()
    {
        m_app = std::make_unique<AppWindow>(QSize(1000, 800));
        QVERIFY(m_app->showAndWaitForFrame());
        Client owing {{}, "Établissements Kasongo", "0812", "", ""};
        AppDb::instance().saveClient(owing);
        Client clear {{}, "Awa Traoré", "0700", "", ""};
        AppDb::instance().saveClient(clear);
        // The mix needs the id that saveClient gave to `owing`, so the client is saved first.
        storedInvoiceMix(*owing.id);
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 4));
        QTRY_VERIFY(m_app->find("clientList"));
        QTRY_COMPARE(m_app->find("clientList")->property("count").toInt(), 2);
        const QList<QQuickItem *> owed = shown(m_app->root(), "owed");
        // One text for two clients: a client who owes nothing has no such label.
        QCOMPARE(texts(owed), QStringList {"Doit 1 476,00 USD"});
        QCOMPARE(owed.first()->property("color").value<QColor>(), QColor("#EF6C00"));
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        // Skipped unless the variable is set, before any window is built; cleanup then finds null
        // pointers, which reset accepts.
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        // The client is stored here so that the last picture, of the client list, has a row with
        // an amount owed.
        openInvoices({1280, 800}, true);
        Client other {{}, "Awa Traoré", "0700 112 233", "", ""};
        AppDb::instance().saveClient(other);
        shoot("invoices");
        click(chip(2));
        shoot("invoices-late");
        m_app->window().resize(360, 740);
        // Back to "Toutes", so the narrow pictures show the full list and not just the late
        // invoice.
        click(chip(0));
        shoot("invoices-360");
        m_app->window().resize(600, 800);
        shoot("invoices-600");
        m_controller->setSearch("zzz");
        shoot("invoices-search-none");
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 6));
        m_app->window().resize(360, 740);
        shoot("settings-360");
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 4));
        m_app->window().resize(1000, 800);
        shoot("clients");
    }
};

// The Q_OBJECT class is declared in a .cpp, so moc's output has to be included after it; without
// that its meta-object is undefined at link time.
VELMOR_TEST_MAIN(TestInvoicesViews)
#include "test_invoices_views.moc"
