/*
 * Drives the site page in a real application window with key presses, mouse events and invoked QML
 * signals, then checks both what the window shows and what SiteDb holds. A test first calls
 * start(), which builds the window in m_app and fixes the clock, then stores a site and opens its
 * page through the program's Ui. The page is found by QML object names, and most results are
 * polled because dialogs, page transitions and signals take several event loop turns. cleanup()
 * drops the window and the fixed time, so each test begins with its own. The sample data of
 * busySite() is tied to the tests by its row order and counts.
 */
#include "app_window.h"
#include "clock.h"
#include "db.h"
#include "qml_ui.h"
#include "site_db.h"
#include "startup.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// The year matches the clock fixed in start(), 5 March 2026 at 10:00, so a date such as at(3, 2)
// lies in the past and at(3, 9) in the future for the page.
QDateTime at(int month, int day, int hour = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// A receipt as a phone would photograph it, small enough for a test.
QString receiptPhoto(const QColor &paper)
{
    // The paper covers 220 by 360 pixels inside a brown margin, and its colour tells one receipt
    // from another.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(QColor(90, 75, 60));
    QPainter painter(&image);
    painter.fillRect(QRect(40, 20, 220, 360), paper);
    painter.setPen(Qt::black);
    for (int line = 0; line < 12; ++line)
        painter.drawText(55, 50 + line * 26,
                         QStringLiteral("Article %1 .... %2,00").arg(line).arg(line * 3));
    // Painting ends before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded in memory as JPEG, then as Base64 text, the form in which the photo
    // and signature fields are filled below.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QString::fromLatin1(bytes.toBase64());
}

// A site under way as an electrician's firm would have it: over budget, late,
// with expenses of every kind, a planning and reports.
qint64 busySite()
{
    // Stores the site first, because its expenses, tasks and reports need the id that is read from
    // the site after saveSite. Returns that id.
    SiteDb &db = SiteDb::instance();
    Site site;
    site.name = "Rénovation École Sainte-Anne";
    site.clientName = "Mairie de Saint-Herblain";
    site.clientPhone = "02 28 25 20 00";
    site.address = "12 rue des Écoles, Saint-Herblain";
    site.startDate = at(1, 12);
    site.endDate = at(3, 2);
    site.budget = 18000;
    site.currency = "EUR";
    site.status = SiteStatus::inProgress;
    site.notes = "Accès par la cour arrière. Clés chez le gardien (M. Le Gall).";
    db.saveSite(site);
    // The amounts add up to 18823.80 against a budget of 18000, so the site is 823.80 over. The
    // entries run from newest to oldest; the tests count on ten of them, on the newest having a
    // photo, and on the second newest being "Équipe Paul – semaine 9".
    const struct
    {
        QString category;
        QString description;
        double amount;
        QDateTime date;
        bool photo;
    } expenses[] = {
        {"Matériel", "10 rouleaux câble 2,5 mm²", 689.9, at(3, 4, 9), true},
        {"Main-d'œuvre", "Équipe Paul – semaine 9", 4200, at(3, 1, 18), false},
        {"Transport", "Gasoil camionnette", 96.4, at(2, 27, 8), true},
        {"Location d’engins", "Nacelle 12 m (3 jours)", 1350, at(2, 24, 7), true},
        {"Matériel", "Tableau divisionnaire 4 rangées", 1875.5, at(2, 20, 10), true},
        {"Restauration", "", 64.8, at(2, 19, 12), false},
        {"Sous-traitance", "Saignées et rebouchage", 6800, at(2, 10, 9), false},
        {"Divers", "Protection des sols", 212, at(2, 3, 8), true},
        {"Transport", "Évacuation des gravats", 540, at(1, 30, 15), false},
        {"Matériel", "Luminaires LED 60×60 (24 pièces)", 2995.2, at(1, 22, 11), true},
    };
    // Advances only for entries with a photo, so the six receipts get hues 0, 40, 80 and so on up
    // to 200.
    int shade = 0;
    for (const auto &entry : expenses) {
        Expense expense;
        expense.siteId = *site.id;
        expense.category = entry.category;
        expense.description = entry.description;
        expense.amount = entry.amount;
        expense.date = entry.date;
        if (entry.photo)
            expense.photo = receiptPhoto(QColor::fromHsv((shade++ * 40) % 360, 20, 250));
        db.saveExpense(expense);
    }
    // Two tasks are done and four are open. "Contrôle Consuel" has no dates, and the tests expect
    // it in the first row; "Tirage des câbles RDC" ended on 1 March and is still open, so it is
    // late at the fixed time.
    const struct
    {
        QString title;
        QString who;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
        bool done;
    } tasks[] = {
        {"Dépose de l’ancienne installation", "Équipe Paul", at(1, 12), at(1, 20), true},
        {"Saignées et passage des gaines", "Sous-traitant Maçonnerie Kervella", at(1, 21),
         at(2, 14), true},
        {"Tirage des câbles RDC", "Équipe Paul", at(2, 15), at(3, 1), false},
        {"Pose du tableau divisionnaire", "Yann", at(2, 25), at(3, 10), false},
        {"Pose des luminaires des classes", "Équipe Paul", at(3, 9), {}, false},
        {"Contrôle Consuel", "", {}, {}, false},
    };
    for (const auto &entry : tasks) {
        SiteTask task;
        task.siteId = *site.id;
        task.title = entry.title;
        task.assignee = entry.who;
        task.startDate = entry.start;
        task.endDate = entry.end;
        task.done = entry.done;
        db.saveTask(task);
    }
    // The three types each appear once. The intervention has a fault but no title, and the
    // observation is the one without a signature.
    const struct
    {
        ReportType type;
        QString title;
        QString fault;
        int photos;
        bool signature;
        QDateTime date;
    } reports[] = {
        {ReportType::work, "Passage des gaines RDC", "", 3, true, at(2, 14, 17)},
        {ReportType::intervention, "", "Disjoncteur différentiel qui saute", 1, true,
         at(2, 21, 10)},
        {ReportType::observation, "Fissure mur préau", "", 2, false, at(3, 3, 9)},
    };
    for (const auto &entry : reports) {
        SiteReport report;
        report.siteId = *site.id;
        report.type = entry.type;
        report.title = entry.title;
        report.faultType = entry.fault;
        report.date = entry.date;
        // The photos of a report are identical white receipts; only their number differs from one
        // report to the next.
        for (int i = 0; i < entry.photos; ++i)
            report.photos << receiptPhoto(Qt::white);
        // The signature is a receipt picture too, in the same Base64 form as the photos.
        if (entry.signature)
            report.clientSignature = receiptPhoto(Qt::white);
        db.saveReport(report);
    }
    return *site.id;
}

} // namespace

// The site page as the person uses it: its tabs and floating button, the
// keyboard, long press and right click on rows, its dialogs through the
// program's own Ui, and leaving it.
class TestSiteDetailViews : public QObject
{
    Q_OBJECT

private:
    // Null until start() has run, and the helpers below dereference it without a check, so start()
    // comes first in a test.
    std::unique_ptr<AppWindow> m_app;

    // Tests call this before they store a site. The checks return from this function when they
    // fail, so it has to stay void.
    void start(const QSize &size = {1000, 800})
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        // With this time fixed, the end date of the busy site, 2 March, has passed, and results do
        // not depend on the day the tests run.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }

    // The stack of pages: "depth" is 1 when only the bottom page is left, and "busy" is true while
    // a page transition runs.
    QQuickItem *stack() { return m_app->root()->property("stack").value<QQuickItem *>(); }

    // Opens the site page the way the site list does.
    void openDetail(qint64 siteId)
    {
        // The page appears some time after this call, hence the polling below. "tabs" has to exist
        // before its visibility can be read, and waiting for the transition to end keeps later
        // clicks from aiming at items that are still moving.
        m_app->ui()->open("SiteDetailScreen", {{"siteId", siteId}});
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find("tabs"), 5000);
        QTRY_VERIFY(m_app->findAs<QQuickItem>("tabs")->isVisible());
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }

    // A site with a name and nothing else, its page open.
    Site openBareSite()
    {
        // The polling checks stay in openDetail, since Qt's check macros leave with a plain
        // return, which does not fit a function that returns a Site.
        Site site;
        site.name = "Entrepôt";
        SiteDb::instance().saveSite(site);
        openDetail(*site.id);
        return site;
    }

    // QTest's mouse functions take a pointer, while the application window hands out a reference.
    QWindow *window() { return &m_app->window(); }
    // Tab 0 is the summary, 1 the expenses, 2 the tasks and 3 the reports.
    int currentTab() { return m_app->find("tabs")->property("currentIndex").toInt(); }
    // A hidden button gives an empty string, so one comparison covers both its visibility and its
    // text.
    QString addLabel()
    {
        QObject *add = m_app->find("addButton");
        return add->property("visible").toBool() ? add->property("text").toString() : QString();
    }
    // Object names are built from a common stem: "expenseList" gives "expenseListView" here, and
    // "expenseListEmpty" for the text shown when there are no rows.
    QQuickItem *listView(const QString &name) { return m_app->findAs<QQuickItem>(name + "View"); }

    // Gives a null point when the list has no delegate for the row, so the list should be visible
    // and filled before this is called.
    QPoint rowCentre(QQuickItem *list, int row)
    {
        // itemAtIndex is reached by name through the meta-object. The call runs directly on this
        // thread, so the delegate is set when it returns.
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate),
                                  Q_ARG(int, row));
        return delegate ? centreOf(delegate) : QPoint();
    }

    // Message of the first open dialog, or an empty string when none is open, which lets
    // QTRY_COMPARE poll it while the dialog is still on its way.
    QString question()
    {
        const QList<QObject *> dialogs = m_app->openPopups("QQuickDialog");
        return dialogs.isEmpty() ? QString() : dialogs.first()->property("message").toString();
    }

    // Same as question(), but for dialogs recognised by their title, such as the edit forms.
    QString dialogTitle()
    {
        const QList<QObject *> dialogs = m_app->openPopups("QQuickDialog");
        return dialogs.isEmpty() ? QString() : dialogs.first()->property("title").toString();
    }

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included. The
    // window goes first, while the fixed time still holds.
    void cleanup()
    {
        m_app.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // A bare site: the three empty texts, and the floating button follows
    // the tab (none on the summary).
    void tabsOfABareSite()
    {
        start();
        const Site site = openBareSite();
        // These lists are indexed by tab. The empty first label stands for the hidden button on
        // the summary.
        const QStringList labels {"", "Dépense", "Tâche", "Nouveau bon"};
        const QStringList empties {
            "", "Aucune dépense. Ajoutez achats, main-d’œuvre, transport… avec la photo du reçu.",
            "Aucune tâche. Planifiez les étapes du chantier avec leurs dates.",
            "Aucun bon. Créez un bon de travail, un bon d’intervention ou une observation avec "
            "photos."};
        const QStringList lists {"", "expenseList", "taskList", "reportList"};
        for (int tab = 0; tab < 4; ++tab) {
            QCOMPARE(currentTab(), tab);
            QCOMPARE(addLabel(), labels[tab]);
            // The summary has no list, so the first entry of the two other lists is a placeholder
            // that is not read.
            if (tab > 0) {
                QObject *empty = m_app->find(lists[tab] + "Empty");
                QTRY_VERIFY(empty->property("visible").toBool());
                QCOMPARE(empty->property("text").toString(), empties[tab]);
            }
            // The key moves to the next tab because the tabs have focus once the page opens. The
            // press after the last tab has no check behind it.
            m_app->press(Qt::Key_Right);
        }
        // Without a budget, tasks or expenses these items still exist on the page but are hidden.
        QVERIFY(!m_app->find("budgetBar")->property("visible").toBool());
        QVERIFY(!m_app->find("taskBar")->property("visible").toBool());
        QVERIFY(!m_app->find("categories")->property("visible").toBool());
    }

    // The whole test runs once per row, with a new window and a newly stored site.
    void rowGestures_data()
    {
        QTest::addColumn<bool>("longPress");
        QTest::newRow("right click") << false;
        QTest::newRow("long press") << true;
    }

    // A right click or a long press on an expense or a task asks to delete
    // it; "Supprimer" does.
    void rowGestures()
    {
        QFETCH(bool, longPress);
        start();
        const qint64 id = busySite();
        openDetail(id);
        const struct
        {
            // Each case works on row 0 of its list; the task question names "Contrôle Consuel"
            // because that task is expected there.
            int tab;
            QString list;
            QString question;
        } cases[] = {{1, "expenseList", "Supprimer cette dépense ?"},
                     {2, "taskList", "Supprimer la tâche « Contrôle Consuel » ?"}};
        for (const auto &entry : cases) {
            m_app->find("tabs")->setProperty("currentIndex", entry.tab);
            QQuickItem *list = listView(entry.list);
            QTRY_VERIFY(list->isVisible());
            // Compared after the deletion: ten expenses become nine, and six tasks become five.
            const int before = list->property("count").toInt();
            const QPoint centre = rowCentre(list, 0);
            if (longPress) {
                QTest::mousePress(window(), Qt::LeftButton, {}, centre);
                // The interval depends on the platform, so it is read from the style hints; the
                // extra 200 ms makes sure the hold is recognised before the release.
                QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
                QTest::mouseRelease(window(), Qt::LeftButton, {}, centre);
            } else {
                QTest::mouseClick(window(), Qt::RightButton, {}, centre);
            }
            QTRY_COMPARE(question(), entry.question);
            QMetaObject::invokeMethod(m_app->find("okButton"), "clicked");
            QTRY_COMPARE(list->property("count").toInt(), before - 1);
            // The dialog must be gone before the next case, or question() and the search for
            // "okButton" could still meet the old one.
            QTRY_VERIFY(m_app->openPopups().isEmpty());
        }
    }

    // Tab reaches the tabs, arrows move between them, Down enters a list,
    // Enter opens a row's dialog, Escape closes it, Space ticks a task,
    // Ctrl+N adds, and Escape on the page leaves it.
    void keyboard()
    {
        start();
        // Over the quote list, whose own Ctrl+N waits under the page.
        const qint64 id = busySite();
        openDetail(id);
        // The keys below are sent without a click first, so they rely on the page giving focus to
        // its tabs when it opens.
        QTRY_VERIFY(m_app->find("tabs")->property("activeFocus").toBool());
        m_app->press(Qt::Key_Right);
        QCOMPARE(currentTab(), 1);
        m_app->press(Qt::Key_Down);
        QQuickItem *expenses = listView("expenseList");
        QTRY_VERIFY(expenses->hasActiveFocus());
        // The first Down only entered the list, on row 0; this one moves to row 1, the second
        // newest expense.
        m_app->press(Qt::Key_Down);
        QCOMPARE(expenses->property("currentIndex").toInt(), 1);
        m_app->press(Qt::Key_Return);
        QTRY_COMPARE(dialogTitle(), "Modifier la dépense");
        QCOMPARE(m_app->find("description")->property("text").toString(),
                 "Équipe Paul – semaine 9");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        // Focus has to be back in the list, as Delete acts on its current row.
        QTRY_VERIFY(expenses->hasActiveFocus());
        m_app->press(Qt::Key_Delete);
        QTRY_COMPARE(question(), "Supprimer cette dépense ?");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        // Escape answered the question with no, so all ten expenses are still stored.
        QCOMPARE(SiteDb::instance().expenses(id).size(), 10);

        // A new expense from the keyboard.
        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(dialogTitle(), "Nouvelle dépense");
        // Typing before the dialog has taken focus would lose characters. From the category, one
        // Tab leads to the description and a second to the amount.
        QTRY_VERIFY(m_app->find("category")->property("activeFocus").toBool());
        m_app->press(Qt::Key_Tab);
        m_app->type("Gaines ICTA");
        m_app->press(Qt::Key_Tab);
        m_app->type("45,5");
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QTRY_COMPARE(expenses->property("count").toInt(), 11);
        // The stored list puts the added expense ahead of the newest sample, dated 4 March.
        const Expense added = SiteDb::instance().expenses(id).first();
        QCOMPARE(added.description, "Gaines ICTA");
        // The comma typed in "45,5" was read as the decimal separator.
        QCOMPARE(added.amount, 45.5);
        // The test did not touch the category, so this is the value the dialog starts with.
        QCOMPARE(added.category, "Matériel");

        // Space ticks the current task, which moves below the open ones.
        m_app->findAs<QQuickItem>("tabs")->forceActiveFocus();
        // With focus back on the tabs, Right goes from the expenses to the tasks, and Down then
        // enters the list on row 0.
        m_app->press(Qt::Key_Right);
        m_app->press(Qt::Key_Down);
        QQuickItem *tasks = listView("taskList");
        QTRY_VERIFY(tasks->hasActiveFocus());
        m_app->press(Qt::Key_Space);
        // The first open task (no start date) is now the first of the done ones.
        QTRY_COMPARE(SiteDb::instance().tasks(id).at(3).title, "Contrôle Consuel");
        // Of the four open tasks three are left, at 0 to 2, so index 3 is where the done ones
        // begin.
        QVERIFY(SiteDb::instance().tasks(id).at(3).done);

        // No dialog is open now, so Escape goes to the page itself and only the bottom page
        // remains.
        m_app->press(Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }

    // The receipt's thumbnail in the expense dialog shows the photo over
    // the window; a click closes it, and the dialog stays.
    // From the reports tab through the real pages: "Nouveau bon", a type, the
    // report editor; a letter typed and Escape store the report, and the
    // site's page lists it with its number. Left untouched, nothing is stored.
    // An amount that cannot be read is marked under its field while it is
    // typed, and Enter keeps the dialog open until it is mended.
    void anUnreadableAmountKeepsTheDialogOpen()
    {
        start();
        const Site site = openBareSite();
        // Ctrl+N adds whatever the current tab holds, so the expenses tab is chosen first.
        m_app->press(Qt::Key_Right);
        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(dialogTitle(), "Nouvelle dépense");
        QTRY_VERIFY(m_app->find("category")->property("activeFocus").toBool());
        m_app->press(Qt::Key_Tab);
        m_app->type("Gaines ICTA");
        m_app->press(Qt::Key_Tab);
        m_app->type("45,5 e");
        // Read right after typing and before Enter, which shows that the mark does not wait for an
        // attempt to save.
        QList<QQuickItem *> errors = shown(m_app->root(), "fieldError");
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first()->property("text").toString(), "Nombre illisible");
        m_app->press(Qt::Key_Return);
        QCOMPARE(dialogTitle(), "Nouvelle dépense");
        QVERIFY(SiteDb::instance().expenses(*site.id).isEmpty());

        // Two presses remove the "e" and the space before it, leaving "45,5".
        m_app->press(Qt::Key_Backspace);
        m_app->press(Qt::Key_Backspace);
        QVERIFY(shown(m_app->root(), "fieldError").isEmpty());
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QCOMPARE(SiteDb::instance().expenses(*site.id).first().amount, 45.5);
    }

    void aNewReportThroughTheEditor()
    {
        start();
        const Site site = openBareSite();
        m_app->find("tabs")->setProperty("currentIndex", 3);
        // The untouched pass comes first. Both passes work on the same site, so the single report
        // found at the end shows that only the second one stored anything.
        for (const bool typed : {false, true}) {
            QTRY_VERIFY(m_app->find("addButton")->property("visible").toBool());
            QMetaObject::invokeMethod(m_app->find("addButton"), "clicked");
            // Types are numbered from 0 in the chooser, and number 1 is the intervention checked
            // below.
            QTRY_VERIFY(m_app->find("reportType1"));
            QMetaObject::invokeMethod(m_app->find("reportType1"), "clicked");
            QTRY_VERIFY_WITH_TIMEOUT(m_app->find("reportForm"), 5000);
            QTRY_VERIFY(!stack()->property("busy").toBool());
            if (typed) {
                // Typed characters go to the item with focus, so the title takes it explicitly.
                m_app->findAs<QQuickItem>("title")->forceActiveFocus();
                m_app->type("P");
            }
            m_app->press(Qt::Key_Escape);
            // Waits until the editor is destroyed and its transition has ended; the next pass
            // would otherwise find the old form.
            QTRY_VERIFY(!m_app->find("reportForm"));
            QTRY_VERIFY(!stack()->property("busy").toBool());
        }
        const QList<SiteReport> reports = SiteDb::instance().reports(*site.id);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().type, ReportType::intervention);
        QCOMPARE(reports.first().title, "P");
        QTRY_COMPARE(listView("reportList")->property("count").toInt(), 1);
    }

    void receiptPhotoLarge()
    {
        start();
        const qint64 id = busySite();
        openDetail(id);
        m_app->find("tabs")->setProperty("currentIndex", 1);
        QQuickItem *expenses = listView("expenseList");
        QTRY_VERIFY(expenses->isVisible());
        // Row 0 is the newest expense, which busySite() stored with a receipt.
        QTest::mouseClick(window(), Qt::LeftButton, {}, rowCentre(expenses, 0));
        QTRY_COMPARE(dialogTitle(), "Modifier la dépense");
        auto *thumbnail = m_app->findAs<QQuickItem>("thumbnail");
        QTRY_VERIFY(thumbnail && thumbnail->isVisible());
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(thumbnail));
        auto *large = m_app->findAs<QQuickItem>("photoViewerImage");
        QTRY_VERIFY(large && large->isVisible());
        // The picture may load after the viewer appears, so its status is polled.
        QTRY_COMPARE(large->property("status").toInt(), 1); // Image.Ready
        // The receipt is 300 pixels wide, so the viewer's item is more than twice that in a window
        // 1000 wide.
        QVERIFY(large->width() > 600);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(large));
        QTRY_VERIFY(!large->isVisible());
        // The click that closed the viewer did not reach the dialog under it.
        QCOMPARE(dialogTitle(), "Modifier la dépense");
    }

    // "Enregistrer" or Enter with a blank title keeps the task dialog open
    // and marks the title until one is typed; Enter then saves.
    void blankTaskTitleIsMarked()
    {
        start();
        const Site site = openBareSite();
        m_app->find("tabs")->setProperty("currentIndex", 2);
        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(dialogTitle(), "Nouvelle tâche");
        QObject *title = m_app->find("name");
        QTRY_VERIFY(title->property("activeFocus").toBool());
        // A single space counts as blank. The button and Enter are then tried one after the other,
        // and neither may close the dialog.
        m_app->type(" ");
        QMetaObject::invokeMethod(m_app->find("saveButton"), "clicked");
        m_app->press(Qt::Key_Return);
        // The dialog has to stay open, and a polling check would pass at once; the pause gives a
        // wrongly closing dialog time to disappear.
        QTest::qWait(300);
        QCOMPARE(dialogTitle(), "Nouvelle tâche");
        QCOMPARE(title->property("error").toString(), "Titre obligatoire");
        // The text follows the space typed earlier, yet the title stored at the end has no leading
        // space.
        m_app->type("Pose du coffret");
        QCOMPARE(title->property("error").toString(), QString());
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QCOMPARE(SiteDb::instance().tasks(*site.id).first().title, "Pose du coffret");
    }

    // A page opened on a site that is gone says so and closes.
    void missingSiteClosesThePage()
    {
        // This test stores no site, so 999 names none. The page is opened directly, since
        // openDetail would wait for tabs that are not going to stay.
        start();
        m_app->ui()->open("SiteDetailScreen", {{"siteId", 999}});
        QTRY_COMPARE(m_app->find("toast")->property("text").toString(),
                     "Ce chantier n'existe plus.");
        QTRY_VERIFY(!m_app->find("tabs"));
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    }

    // A tick the store refuses is said, and the box shows the task as stored.
    void refusedTick()
    {
        start();
        const qint64 id = busySite();
        openDetail(id);
        // RAISE(ABORT) undoes the update and makes its text the error message, which the toast
        // then shows. The trigger fires on updates alone and comes after busySite(), so the sample
        // tasks are already stored. Being temporary, it belongs to this database connection and
        // disappears with it.
        AppDb::instance().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON site_tasks BEGIN "
                                  "SELECT RAISE(ABORT, 'disque plein'); END");
        m_app->find("tabs")->setProperty("currentIndex", 2);
        QQuickItem *tasks = listView("taskList");
        QTRY_VERIFY(tasks->isVisible());
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(tasks, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                  Q_ARG(int, 0));
        QVERIFY(row);
        auto *box = row->findChild<QQuickItem *>("doneBox");
        QVERIFY(box && !box->property("checked").toBool());
        // The click lands on the box itself, so its own checked state is at stake and not just the
        // stored task.
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(box));
        QTRY_COMPARE(m_app->find("toast")->property("text").toString(), "disque plein");
        // Looked at after the toast, when the refusal has been handled: the box again agrees with
        // the store.
        QVERIFY(!box->property("checked").toBool());
        QVERIFY(!SiteDb::instance().tasks(id).first().done);
    }

    // Values too long for their card are cut short inside it.
    void longValuesStayInTheirCard()
    {
        // The window is narrower than the default 1000, which leaves the cards less room for the
        // long values.
        start({800, 700});
        Site site;
        site.name = "Entrepôt";
        site.clientName = "Société Immobilière et Foncière du Grand Kinshasa";
        site.address = "Avenue du Commerce, immeuble Sozacom, 14e étage, bureau 1402, "
                       "commune de la Gombe, Kinshasa, République démocratique du Congo";
        site.budget = 123456789012.5;
        site.currency = "EUR";
        SiteDb::instance().saveSite(site);
        openDetail(*site.id);
        const QList<QQuickItem *> values = shown(m_app->root(), "summaryValue");
        // Keeps the loop from passing on an empty or nearly empty list.
        QVERIFY(values.size() > 5);
        bool cut = false;
        for (QQuickItem *value : values) {
            QQuickItem *card = value->parentItem();
            // Climbs to the nearest enclosing Pane, whose C++ class is QQuickPane; frames derive
            // from it as well.
            while (card && !card->inherits("QQuickPane"))
                card = card->parentItem();
            QVERIFY(card);
            // The value's rectangle is expressed in the card's coordinates, so staying inside
            // means a left edge of at least 0 and a right edge no greater than the card's width.
            const QRectF inCard = value->mapRectToItem(card, value->boundingRect());
            QVERIFY2(inCard.left() >= 0 && inCard.right() <= card->width(),
                     qPrintable(value->property("text").toString()));
            cut = cut || value->property("truncated").toBool();
        }
        // At least one value must really be shortened, or the sample texts would be too short to
        // prove anything.
        QVERIFY(cut);
    }

    // Deleting the site from the menu asks, then closes the page.
    void deleteFromTheMenu()
    {
        start();
        const qint64 id = busySite();
        openDetail(id);
        QMetaObject::invokeMethod(m_app->find("menuButton"), "clicked");
        // The menu opens with a delay, so the entry is polled before it is used. Menu entries
        // signal "triggered" where buttons signal "clicked".
        QTRY_VERIFY(m_app->find("deleteSiteEntry")->property("visible").toBool());
        QMetaObject::invokeMethod(m_app->find("deleteSiteEntry"), "triggered");
        QTRY_COMPARE(question(),
                     "Supprimer le chantier « Rénovation École Sainte-Anne » avec "
                     "toutes ses dépenses, tâches et bons ?");
        QMetaObject::invokeMethod(m_app->find("okButton"), "clicked");
        // Once the page has left the stack, the store is asked for the site, which must be gone.
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QVERIFY(!SiteDb::instance().site(id));
    }

    // Pictures of each tab of a busy site and of its dialogs, written to the
    // folder named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        start({1280, 900});
        const qint64 id = busySite();
        openDetail(id);
        // The pause lets animations finish before the window is grabbed. A failed save returns
        // from the lambda only, so the test still goes on to the next picture.
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400);
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        const QStringList names {"site_summary", "site_expenses", "site_planning", "site_reports"};
        for (int tab = 0; tab < 4; ++tab) {
            m_app->find("tabs")->setProperty("currentIndex", tab);
            shoot(names[tab]);
        }
        m_app->find("tabs")->setProperty("currentIndex", 1);
        QTest::mouseClick(window(), Qt::LeftButton, {}, rowCentre(listView("expenseList"), 0));
        QTRY_COMPARE(dialogTitle(), "Modifier la dépense");
        shoot("site_expense_dialog");
        m_app->findAs<QQuickItem>("amount")->forceActiveFocus();
        // Added to the amount already in the field, this makes it unreadable, so the next picture
        // shows the error mark.
        m_app->type(" e");
        shoot("site_expense_unreadable");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        m_app->find("tabs")->setProperty("currentIndex", 2);
        QTest::mouseClick(window(), Qt::LeftButton, {}, rowCentre(listView("taskList"), 0));
        QTRY_COMPARE(dialogTitle(), "Modifier la tâche");
        shoot("site_task_dialog");
        m_app->press(Qt::Key_Escape);
        m_app->find("tabs")->setProperty("currentIndex", 3);
        // The tab was switched while the task dialog could still be closing; the add button is
        // used only once no popup is left.
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QMetaObject::invokeMethod(m_app->find("addButton"), "clicked");
        QTRY_VERIFY(m_app->find("reportType0"));
        shoot("site_report_types");
        m_app->press(Qt::Key_Escape);
        QMetaObject::invokeMethod(m_app->find("menuButton"), "clicked");
        shoot("site_menu");
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated .moc has to be included after
// it.
VELMOR_TEST_MAIN(TestSiteDetailViews)
#include "test_site_detail_views.moc"
