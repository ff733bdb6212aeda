/*
 * Exercises the list of sites in the running program: the summary tiles, the search, keyboard and
 * mouse, and the dialog that creates or edits a site. openSites() does the shared preparation: it
 * fixes the date, opens the window, stores the samples, waits for the list and its summary, then
 * puts DetailUi between the controller and the program's Ui. The tests act through keys, clicks or
 * calls on named QML items and read the outcome from those items, the controller or SiteDb.
 * Results that arrive through the event loop are polled with the QTRY macros.
 */
#include "app_window.h"
#include "await.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "qml_ui.h"
#include "site_dashboard.h"
#include "site_db.h"
#include "site_dialog.h"
#include "sites_screen.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Whether a sample is late is judged from this day, so moving it changes the count that
// alarmingFigures() expects.
const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));

// Gives midnight at the start of the day. A site ending on 5 March therefore ends ten hours before
// `now`, yet it is not among the expected late ones: lateness goes by the day, not the hour.
QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2026, month, dayOfMonth), QTime(0, 0));
}

// The program's own Ui, except the site's detail page, which is only
// recorded and closes at once.
class DetailUi : public FakeUi
{
public:
    explicit DetailUi(QmlUi *program)
        : m_program(program)
    {
    }

    // Recorded and also shown, so that a test can read the message in the window itself.
    void toast(const QString &message) override
    {
        FakeUi::toast(message);
        m_program->toast(message);
    }

    // Sends the detail page to FakeUi, whose record openedSites() reads, and any other component
    // to the program. A coroutine does not copy what its reference parameters refer to, so the
    // caller has to keep both arguments alive until the task is done.
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        if (component == "SiteDetailScreen")
            co_return co_await FakeUi::open(component, properties);
        co_return co_await m_program->open(component, properties);
    }

private:
    // Not owned. It comes from the AppWindow, so nothing may be forwarded once that window is
    // gone.
    QmlUi *m_program;
};

// The samples are initialised by position, so a field inserted in the middle shifts the values in
// each of them; one added at the end with a default does not. Expenses are bare amounts in the
// site's currency.
struct Sample
{
    QString name;
    QString client;
    QString address;
    SiteStatus status;
    double budget;
    QList<double> expenses;
    QString currency;
    // A sample without a value is stored as a site with no end date and does not count as late.
    std::optional<QDateTime> end;
    // The first `tasksDone` of the tasks are stored as done: with 6 and 14, tasks 1 to 6 are done
    // and 7 to 14 are open.
    int tasksDone = 0;
    int tasksTotal = 0;
};

// What a contractor in Kinshasa, Goma and Lubumbashi has running: sites in
// every status, over budget, late, finished, in three currencies.
const QList<Sample> contractorSites {
    {"Villa Tembaro – installation électrique",
     "Famille Tembaro",
     "Av. de la Gombe 14, Kinshasa",
     SiteStatus::inProgress,
     12000,
     {4200, 3100, 1850.5},
     "USD",
     day(4, 30),
     6,
     14},
    {"Entrepôt Mbala – vidéosurveillance",
     "Mbala SA",
     "Limete, 7e rue",
     SiteStatus::inProgress,
     4500,
     {2600, 1900, 750},
     "USD",
     day(3, 1),
     9,
     11},
    {"Hôtel du Lac – panneaux solaires",
     "Hôtel du Lac",
     "Bd Kanyamuhanga, Goma",
     SiteStatus::inProgress,
     38500000,
     {12500000, 8000000},
     "CDF",
     day(6, 15),
     3,
     20},
    {"Clinique Ngaliema – groupe électrogène",
     "",
     "Ngaliema",
     SiteStatus::suspended,
     8000,
     {1200},
     "USD",
     day(2, 20),
     2,
     5},
    {"École Saint-Joseph – réseau",
     "Diocèse de Kisantu",
     "",
     SiteStatus::planned,
     3200,
     {},
     "USD",
     day(5, 10),
     0,
     0},
    {"", "M. Kabila", "Bandalungwa", SiteStatus::planned, 0, {150}, "USD", {}, 0, 0},
    {"Bureau Gécamines – climatisation",
     "Gécamines",
     "Lubumbashi",
     SiteStatus::done,
     15000,
     {9800, 6900},
     "USD",
     day(1, 31),
     8,
     8},
    {"Résidence Mont-Fleury – plomberie",
     "SCI Mont-Fleury",
     "Mont-Fleury, Kinshasa",
     SiteStatus::done,
     6000,
     {5100},
     "EUR",
     day(2, 15),
     4,
     4},
    {"Station Total Kintambo – éclairage",
     "Total Energies",
     "Kintambo Magasin",
     SiteStatus::inProgress,
     2500,
     {600},
     "EUR",
     day(3, 5),
     1,
     4},
    {"Pharmacie Centrale – alarme",
     "Pharmacie Centrale",
     "Av. du Commerce",
     SiteStatus::planned,
     1800000,
     {},
     "CDF",
     day(3, 3),
     0,
     3},
    {"Dépôt Bralima – mise à la terre",
     "Bralima",
     "Kingabwa",
     SiteStatus::inProgress,
     3000,
     {3450},
     "USD",
     day(3, 20),
     2,
     6},
    {"Immeuble Kin Plaza – ascenseur",
     "Kin Plaza SARL",
     "Gombe",
     SiteStatus::suspended,
     22000,
     {4000},
     "USD",
     {},
     0,
     2},
};

// The site is saved first because saveSite() fills in its id. The expenses and tasks are linked to
// the site by that id, which is dereferenced for each of them.
void storeSample(const Sample &sample)
{
    Site site;
    site.name = sample.name;
    site.clientName = sample.client;
    site.address = sample.address;
    site.status = sample.status;
    site.budget = sample.budget;
    site.currency = sample.currency;
    site.endDate = sample.end;
    SiteDb::instance().saveSite(site);
    for (double amount : sample.expenses) {
        Expense expense;
        expense.siteId = *site.id;
        expense.amount = amount;
        SiteDb::instance().saveExpense(expense);
    }
    for (int i = 0; i < sample.tasksTotal; ++i) {
        SiteTask task;
        task.siteId = *site.id;
        task.title = QString("Tâche %1").arg(i + 1);
        task.done = i < sample.tasksDone;
        SiteDb::instance().saveTask(task);
    }
}

} // namespace

// The site list as the person uses it: keyboard, mouse, and the site dialog
// answered through the program's own Ui.
class TestSiteViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppWindow> m_app;
    std::unique_ptr<DetailUi> m_ui;
    // This pointer and the next refer to objects inside the window. openSites() sets them and they
    // hold until cleanup() destroys the window, so a test calls openSites() before using either.
    SitesController *m_controller = nullptr;
    QQuickItem *m_list = nullptr;

    // The program on its "Chantiers" destination with `samples` stored.
    void openSites(const QList<Sample> &samples, const QSize &size = {1000, 800})
    {
        // Fixed before the window is built, so that the screens start out with this date.
        Clock::setNowForTesting(now);
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        AppDb::instance().transaction([&] {
            for (const Sample &sample : samples)
                storeSample(sample);
        });
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 2));
        // The assignment inside the macro is intended: it is retried until the list exists, and
        // the item found is kept for the tests.
        QTRY_VERIFY((m_list = m_app->findAs<QQuickItem>("siteList")));
        QTRY_COMPARE(m_list->property("count").toInt(), samples.size());
        m_controller = m_app->root()->findChild<SitesController *>();
        QVERIFY(m_controller);
        // The summary is read on a worker: wait for a read of the stored sites.
        QSignalSpy summary(m_controller->dashboard(), &SiteDashboard::changed);
        // The spy is already listening at this point, so the signal cannot slip by before the wait
        // begins.
        m_controller->reload();
        QVERIFY(summary.wait());
        // Built only now because it wraps the Ui that belongs to the window. From here on, opening
        // a site is recorded instead of showing its page.
        m_ui = std::make_unique<DetailUi>(m_app->ui());
        m_controller->setUi(m_ui.get());
        // The quote list shown first goes at the event loop's next turn, and
        // its shortcuts with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWindow *window() { return &m_app->window(); }

    QQuickItem *focused() { return m_app->window().activeFocusItem(); }

    // Also true when the focus is on a child, such as the input inside a field. A missing item or
    // no focus at all gives false, so it can be polled while a dialog is still opening.
    bool focusIsIn(const QString &name)
    {
        auto *item = m_app->findAs<QQuickItem>(name);
        return item && focused() && (item == focused() || item->isAncestorOf(focused()));
    }

    QString text(const QString &name) { return m_app->find(name)->property("text").toString(); }

    // Null when no dialog is open, which lets the tests wait for the opening and for the closing
    // with the same call.
    QObject *dialog()
    {
        const QList<QObject *> dialogs = m_app->openPopups("QQuickDialog");
        return dialogs.isEmpty() ? nullptr : dialogs.first();
    }

    // The figure of a summary tile and its colour.
    std::pair<int, QString> tile(const QString &name)
    {
        // toInt() turns the "—" placeholder into 0, so a figure of 0 read here does not by itself
        // prove that the summary has arrived. The placeholder test reads the property as text for
        // that reason.
        QObject *tile = m_app->find(name);
        return {tile->property("figure").toInt(), tile->property("tint").value<QColor>().name()};
    }

    // Gives entries such as "SiteDetailScreen 7", in the order opened. Comparing the whole list
    // also catches a page opened twice.
    QStringList openedSites()
    {
        QStringList ids;
        for (const FakeUi::Opened &opened : m_ui->opened)
            ids << opened.component + " " + opened.properties.value("siteId").toString();
        return ids;
    }

private slots:
    void cleanup()
    {
        // The window goes first because the controller inside it still points to the DetailUi that
        // m_ui owns.
        m_app.reset();
        m_ui.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // No site: three zeros, nothing over budget or late in green, neither
    // card, and the empty-list text under the search.
    void emptyList()
    {
        // openSites() has waited for the summary, so the zeros below are real figures and not the
        // placeholder read as a number.
        openSites({});
        QCOMPARE(tile("inProgressTile").first, 0);
        QCOMPARE(tile("overBudgetTile"), std::pair(0, QString("#2e7d32")));
        QCOMPARE(tile("lateTile"), std::pair(0, QString("#2e7d32")));
        QVERIFY(!m_app->find("unfinishedCard")->property("visible").toBool());
        QVERIFY(!m_app->find("overrunCard")->property("visible").toBool());
        QVERIFY(m_app->find("emptyText")->property("visible").toBool());
        QVERIFY(m_app->find("newSite")->property("visible").toBool());
    }

    // The summary's colours once a site is over budget and one is late.
    void alarmingFigures()
    {
        openSites(contractorSites);
        QCOMPARE(tile("inProgressTile").first, 5);
        // Over budget are the video-surveillance site (5250 of 4500), the air-conditioning one
        // (16700 of 15000) and the earthing one (3450 of 3000). A finished site thus counts, while
        // the one with 150 spent and a budget of 0 does not.
        QCOMPARE(tile("overBudgetTile"), std::pair(3, QString("#d32f2f")));
        // Late are the sites ending on 20 February, 1 March and 3 March, whether suspended, in
        // progress or planned. The two finished ones with past dates do not count, nor does the
        // one ending today.
        QCOMPARE(tile("lateTile"), std::pair(3, QString("#ef6c00")));
        QVERIFY(m_app->find("overrunCard")->property("visible").toBool());
        QVERIFY(!m_app->find("emptyText")->property("visible").toBool());
    }

    // A new search shows "—" in grey until its own figures arrive, never the
    // figures of the search before.
    void placeholderUntilTheSearchFigures()
    {
        openSites(contractorSites);
        QCOMPARE(tile("inProgressTile").first, 5);
        // The checks that follow compare at once, without QTRY: waiting would let the event loop
        // deliver the new figures and the placeholder would be gone.
        m_controller->setSearch("kinshasa");
        QCOMPARE(m_app->find("inProgressTile")->property("figure").toString(), "—");
        QCOMPARE(m_app->find("overBudgetTile")->property("figure").toString(), "—");
        QCOMPARE(m_app->find("lateTile")->property("figure").toString(), "—");
        QVERIFY(!m_app->find("overrunCard")->property("visible").toBool());
        QVERIFY(!m_app->find("unfinishedCard")->property("visible").toBool());
        // "kinshasa" matches two addresses, one of a site in progress and one of a finished site,
        // hence a figure of 1.
        QTRY_COMPARE(tile("inProgressTile").first, 1);
    }

    // Ctrl+F and Tab reach the search, Down and Tab the cards, arrows move
    // among them and Up from the first one goes back to the search; Enter
    // opens the current site.
    void keyboard()
    {
        openSites(contractorSites);
        m_app->press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(focusIsIn("search"));
        m_app->type("kinshasa");
        QTRY_COMPARE(m_controller->search(), "kinshasa");
        QTRY_COMPARE(m_list->property("count").toInt(), 2);
        // The list and the tiles are filled separately, so both are waited for before the keys go
        // on.
        QTRY_COMPARE(tile("inProgressTile").first, 1);
        m_app->press(Qt::Key_Tab);
        QTRY_VERIFY(m_list->hasActiveFocus());
        m_app->press(Qt::Key_Backtab);
        QTRY_VERIFY(focusIsIn("search"));
        m_app->press(Qt::Key_Down);
        QTRY_VERIFY(m_list->hasActiveFocus());
        QCOMPARE(m_list->property("currentIndex").toInt(), 0);
        m_app->press(Qt::Key_Down);
        QCOMPARE(m_list->property("currentIndex").toInt(), 1);
        m_app->press(Qt::Key_Return);
        // The id is read from the list's model, because the order on screen need not be the order
        // in which the samples were stored.
        const qint64 second = *m_controller->sites()->siteAt(1).id;
        QTRY_COMPARE(openedSites(), QStringList {"SiteDetailScreen " + QString::number(second)});
        // The first Up goes from the second card to the first, and the second one leaves the list
        // for the search.
        m_app->press(Qt::Key_Up);
        m_app->press(Qt::Key_Up);
        QTRY_VERIFY(focusIsIn("search"));
        // Escape in the search must not leave the screen. The detail page was only recorded, so
        // the stack still holds a single page.
        m_app->press(Qt::Key_Escape);
        QCOMPARE(m_app->root()->property("stack").value<QObject *>()->property("depth").toInt(), 1);
    }

    // A click on a card opens its site.
    void click()
    {
        openSites(contractorSites.mid(0, 2));
        QQuickItem *card = nullptr;
        // The view returns no item for a card it has not created, so the pointer is checked before
        // the click. The centre of the card is then clicked as a person would do it.
        QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card),
                                  Q_ARG(int, 1));
        QVERIFY(card);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(card));
        const qint64 second = *m_controller->sites()->siteAt(1).id;
        QTRY_COMPARE(openedSites(), QStringList {"SiteDetailScreen " + QString::number(second)});
    }

    // Ctrl+N fills in a new site from the keyboard: a blank name is refused
    // with a message and the dialog stays; the saved site is stored as read
    // and opened at once.
    void newSiteFromTheKeyboard()
    {
        openSites({});
        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(focusIsIn("name"));
        QCOMPARE(dialog()->property("title").toString(), "Nouveau chantier");
        QCOMPARE(dialog()->property("width").toReal(), 480.0);
        // Two blanks are not an empty field, so this shows that the name is trimmed before it is
        // judged.
        m_app->type("  ");
        m_app->press(Qt::Key_Return);
        QTRY_COMPARE(text("toast"), "Donnez un nom au chantier.");
        QVERIFY(dialog());
        QCOMPARE(m_app->find("name")->property("error").toString(), "Nom obligatoire");
        // Typed after the two blanks already in the field, so the name has blanks at both ends,
        // and the stored one must have neither. The error has to go as soon as the text changes,
        // before another attempt to save.
        m_app->type("Villa Tembaro ");
        QCOMPARE(m_app->find("name")->property("error").toString(), QString());
        // Six Tabs lead from the name to the budget, so adding, removing or moving a field between
        // the two changes this number.
        for (int field = 0; field < 6; ++field)
            m_app->press(Qt::Key_Tab);
        QTRY_VERIFY(focusIsIn("budget"));
        // A space between thousands and a decimal comma are accepted: this is stored as 1234.5.
        m_app->type("1 234,5");
        m_app->press(Qt::Key_Tab);
        QTRY_VERIFY(focusIsIn("currency"));
        // Selecting all first makes the typed text replace the currency already there. It is
        // stored trimmed and in capitals, " eur " as "EUR".
        m_app->press(Qt::Key_A, Qt::ControlModifier);
        m_app->type(" eur ");
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(!dialog());

        const QList<Site> stored = SiteDb::instance().sites();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().name, "Villa Tembaro");
        QCOMPARE(stored.first().budget, 1234.5);
        QCOMPARE(stored.first().currency, "EUR");
        QCOMPARE(openedSites(),
                 QStringList {"SiteDetailScreen " + QString::number(*stored.first().id)});
        QTRY_COMPARE(m_list->property("count").toInt(), 1);
    }

    // The dialog on a stored site: its fields as the site says, a date
    // emptied by its cross and a status picked; "Annuler" leaves the site
    // untouched, "Enregistrer" writes into it.
    void dialogOnAStoredSite()
    {
        openSites({});
        Site site;
        site.id = 7;
        site.name = "Villa";
        site.budget = 1234.5;
        site.currency = "CDF";
        site.status = SiteStatus::suspended;
        site.startDate = day(3, 1);
        site.endDate = day(4, 30);
        const Site before = site;
        // Both rounds use the same object, with "Annuler" first. The second round finds the
        // original budget, status and end date in the dialog only if the cancelled changes were
        // thrown away.
        for (const char *button : {"cancelButton", "saveButton"}) {
            // The task is kept and not awaited yet: the dialog stays open until a button is
            // pressed, and that happens further down in this same function.
            QCoro::Task<bool> editing = editSiteDialog(*m_app->ui(), site);
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->property("title").toString(), "Modifier le chantier");
            QCOMPARE(text("budget"), "1234,50");
            QCOMPARE(text("currency"), "CDF");
            QCOMPARE(
                findDescendant(m_app->find("status"), "combo")->property("displayText").toString(),
                "Suspendu");
            QCOMPARE(m_app->find("endDate")->property("displayText").toString(), "30/04/2026");
            QMetaObject::invokeMethod(findDescendant(m_app->find("endDate"), "clearButton"),
                                      "clicked");
            QTRY_COMPARE(m_app->find("endDate")->property("displayText").toString(), "—");
            // Choice 3 of the status field stands for SiteStatus::done, as the expected site below
            // shows.
            QMetaObject::invokeMethod(m_app->find("status"), "chosen", Q_ARG(int, 3));
            QMetaObject::invokeMethod(m_app->find(button), "clicked");
            // Awaited after the click, so the dialog has given its answer. The result is true for
            // "Enregistrer" alone.
            const bool saved = test::await(std::move(editing));
            QCOMPARE(saved, QByteArray(button) == "saveButton");
            QTRY_VERIFY(!dialog());
        }
        // Built from the copy taken before the loop, so the comparison also proves that fields
        // other than these two came through unchanged.
        Site expected = before;
        expected.endDate.reset();
        expected.status = SiteStatus::done;
        QCOMPARE(site, expected);
    }

    // Pictures of the screen for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        // Skips before a window is opened, so an ordinary run spends no time here.
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        openSites(contractorSites, {1280, 800});
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        shoot("sites");
        QMetaObject::invokeMethod(m_list, "positionViewAtEnd");
        shoot("sites-end");
        QMetaObject::invokeMethod(m_list, "positionViewAtBeginning");
        m_controller->setSearch("zzz");
        shoot("sites-search-none");
        m_controller->setSearch("");
        // Calls the controller directly; its own Ui passes the dialog on to the program, so it
        // really appears in the picture.
        m_controller->newSiteClicked();
        shoot("site-dialog-new");
        // The new-site dialog is closed first, so that dialog() below finds the one for editing.
        for (QObject *popup : m_app->openPopups())
            QMetaObject::invokeMethod(popup, "close");
        // A copy, so the dialog does not edit the list's own data. It has to outlive the task,
        // which works on it by reference.
        Site stored = m_controller->sites()->siteAt(0);
        QCoro::Task<bool> editing = editSiteDialog(*m_app->ui(), stored);
        shoot("site-dialog-edit");
        // Closing the dialog lets the task end, and awaiting it makes sure the coroutine is
        // finished while `stored` still exists.
        QMetaObject::invokeMethod(dialog(), "close");
        test::await(std::move(editing));
        // The last picture shows the list in a window 480 wide instead of 1280.
        m_app->window().resize(480, 800);
        shoot("sites-narrow");
    }
};

VELMOR_TEST_MAIN(TestSiteViews)
#include "test_site_views.moc"
