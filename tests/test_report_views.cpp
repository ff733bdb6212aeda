/*
 * Drives the report editor through a real window and checks what the person sees against what the
 * controller and the database hold. Each test first calls start(), which builds the window, fixes
 * the clock and stores a site; the reports it then makes take their site id and date from there,
 * and the editor is opened on one of them. Mouse and key events go in through the window, and
 * results are read back from named QML items, the ReportEditController and SiteDb. The QTRY checks
 * poll because pages, popups and the toast change over several frames. After each test, cleanup()
 * drops the window and releases the clock.
 */
#include "app_window.h"
#include "clock.h"
#include "qml_ui.h"
#include "report_edit_screen.h"
#include "settings.h"
#include "site_db.h"
#include "site_pdf.h"
#include "startup.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Writes the image into a byte array in memory, so the tests need no picture files. The 85 is the
// quality for either format: for a JPEG it weighs size against detail, for a PNG it changes the
// compression and no pixel.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// A photo as a phone takes it: a JPEG, wider than high, of something on a wall.
QString samplePhoto(int seed)
{
    // The seed makes each photo differ, which lets a test tell by its Base64 text which one was
    // removed. Seed 1 gives hue 47, a box starting at x = 320 and 5 bars; seed 5 gives hue 235, x
    // = 400 and 9 bars.
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 900);
    wall.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 40, 230));
    wall.setColorAt(1, QColor::fromHsv((seed * 47) % 360, 60, 150));
    painter.fillRect(image.rect(), wall);
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 6));
    painter.drawRoundedRect(QRect(300 + seed * 20, 200, 520, 480), 30, 30);
    painter.setBrush(QColor(0x0D, 0x3B, 0x8C));
    for (int i = 0; i < 4 + seed; ++i)
        painter.drawRect(360 + seed * 20 + i * 70, 300, 50, 140);
    // The painter lets go of the image before it is encoded, so that all drawing is done by then.
    painter.end();
    return QString::fromLatin1(encoded(image, "JPG").toBase64());
}

// A drawn signature: a few strokes on a transparent pad, as a PNG.
QString sampleSignature()
{
    QImage image(700, 300, QImage::Format_ARGB32);
    // A new ARGB32 image holds uninitialised memory, so without this fill the background would be
    // arbitrary pixels instead of clear ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x10, 0x20, 0x60), 6, Qt::SolidLine, Qt::RoundCap));
    // Each curve goes on from the end of the one before, from (60, 200) through (240, 150) and
    // (400, 170) to (640, 120), so the strokes join into one line. No brush is set, so the open
    // path is not filled.
    QPainterPath path({60, 200});
    path.cubicTo(120, 40, 180, 260, 240, 150);
    path.cubicTo(290, 60, 330, 240, 400, 170);
    path.cubicTo(460, 110, 520, 220, 640, 120);
    painter.drawPath(path);
    painter.end();
    return QString::fromLatin1(encoded(image, "PNG").toBase64());
}

} // namespace

// The report editor as the person sees it: each type's fields, the keyboard,
// the photos, and leaving.
class TestReportViews : public QObject
{
    Q_OBJECT

private:
    // Null between tests: start() creates the window and cleanup() destroys it, so the helpers
    // below work only in between.
    std::unique_ptr<AppWindow> m_app;
    // The site as saveSite() left it, id included. newReport() reads that id, so start() has to
    // come first.
    Site m_site;

    // The QVERIFY checks here and in openEditor() return from the helper alone. The calling test
    // goes on unless it asks QTest::currentTestFailed(), which is why the tests do so after
    // openEditor(); that check covers a failure in start() too.
    void start(const QSize &size = {1000, 800})
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        // Fixing the time makes report dates repeatable, and the numbers expected below, such as
        // BI-2026-0001, carry this year.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        // Starting from an empty Site drops the id and values left by the previous test.
        m_site = Site();
        m_site.name = "Hôtel Les Volcans — aile B";
        m_site.clientName = "Jean-Baptiste Mukendi";
        m_site.address = "Avenue du Lac, Goma";
        m_site.status = SiteStatus::inProgress;
        SiteDb::instance().saveSite(m_site);
    }

    SiteReport newReport(ReportType type) const
    {
        SiteReport report;
        report.siteId = *m_site.id;
        report.type = type;
        report.date = Clock::now();
        return report;
    }

    // Opens the editor on `report` the way the site detail does.
    void openEditor(const SiteReport &report)
    {
        // The site and report travel as QVariants in the page's property map, under the names the
        // screen expects.
        m_app->ui()->open(
            "ReportEditScreen",
            {{"site", QVariant::fromValue(m_site)}, {"report", QVariant::fromValue(report)}});
        // The form can be found while its page is still sliding in. Waiting until the stack is no
        // longer busy keeps clicks, focus and width checks from meeting a page in motion.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find("reportForm"), 5000);
        auto *stack = m_app->root()->property("stack").value<QQuickItem *>();
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

    // Searches the whole object tree under the root and gives the first controller found, or null
    // while no editor is open. pageTitle() guards against that null; the other callers use it with
    // an editor open.
    ReportEditController *editor() const
    {
        return m_app->root()->findChild<ReportEditController *>();
    }

    QQuickItem *item(const QString &name) const { return m_app->findAs<QQuickItem>(name); }

    QQuickItem *focused() const { return m_app->window().activeFocusItem(); }

    // The nearest named item around the focus.
    QString focusedName() const
    {
        // The focus often sits on an unnamed inner item, such as the text input inside a field, so
        // the search climbs to the first parent with a name. The nearest name wins, and the result
        // is empty when nothing has focus.
        for (QQuickItem *up = focused(); up; up = up->parentItem()) {
            if (!up->objectName().isEmpty())
                return up->objectName();
        }
        return {};
    }

    QString pageTitle() const { return editor() ? editor()->pageTitle() : QString(); }

    QString toastText() const { return m_app->find("toast")->property("text").toString(); }

private slots:
    void cleanup()
    {
        // QTest calls this after each test and each data row, failed ones included. The window
        // goes first, so it lives its whole life on the fixed clock.
        m_app.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // One row per report type. An empty fault label means the field must be hidden, and hours says
    // whether the hours field shows at all.
    void eachTypeShowsItsFields_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fault"); // empty: not shown
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("actionsLines");
        QTest::addColumn<bool>("hours");
        QTest::newRow("work order") << ReportType::work << "Objet / travaux"
                                    << "Type de panne (facultatif)"
                                    << "Constat / description du problème"
                                    << "Travaux réalisés ou à réaliser" << 4 << true;
        QTest::newRow("intervention") << ReportType::intervention << "Objet / travaux"
                                      << "Type de panne"
                                      << "Constat / description du problème"
                                      << "Réparation effectuée / pièces remplacées" << 4 << true;
        QTest::newRow("observation") << ReportType::observation << "Objet de l’observation"
                                     << ""
                                     << "Ce qui a été constaté"
                                     << "Recommandations / suite à donner" << 3 << false;
    }

    void eachTypeShowsItsFields()
    {
        QFETCH(ReportType, type);
        QFETCH(QString, title);
        QFETCH(QString, fault);
        QFETCH(QString, description);
        QFETCH(QString, actions);
        QFETCH(int, actionsLines);
        QFETCH(bool, hours);
        start();
        openEditor(newReport(type));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(item("title")->property("label").toString(), title);
        QCOMPARE(item("fault")->isVisible(), !fault.isEmpty());
        if (!fault.isEmpty())
            QCOMPARE(item("fault")->property("label").toString(), fault);
        QCOMPARE(item("description")->property("label").toString(), description);
        // Four lines for each type, unlike the actions field, whose limit comes from the row.
        QCOMPARE(item("description")->property("maxLines").toInt(), 4);
        QCOMPARE(item("actions")->property("label").toString(), actions);
        QCOMPARE(item("actions")->property("maxLines").toInt(), actionsLines);
        QCOMPARE(item("hours")->isVisible(), hours);
        // The technicians take three fifths of the row beside the hours.
        const qreal technician = item("technician")->width();
        // A 3 to 2 split means the hours are two thirds as wide as the technicians: with 570 for
        // the technicians, 380 is expected and anything between 368 and 392 passes. The margin
        // leaves room for spacing and rounding. Without hours, the technicians fill the full
        // width, as the description does.
        if (hours)
            QVERIFY(qAbs(technician * 2 / 3 - item("hours")->width()) < 12);
        else
            QCOMPARE(technician, item("description")->width());
        // newReport() sets no client name, so this text can only have come from the site.
        QCOMPARE(item("clientName")->property("text").toString(), "Jean-Baptiste Mukendi");
        QVERIFY(item("addPhotoButton")->isVisible());
        QCOMPARE(item("signButton")->property("text").toString(), "Faire signer le client");
        QVERIFY(!item("signature")->isVisible());
    }

    // A new intervention report: its label alone until the save gives it a number.
    void saveShowsTheNumber()
    {
        start();
        openEditor(newReport(ReportType::intervention));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pageTitle(), "Bon d'intervention");
        QCOMPARE(item("addPhotoButton")->property("text").toString(), "Ajouter");
        // The click goes to the window at the button's centre, so it takes the same path as a real
        // mouse and fails if something covers the button.
        QTest::mouseClick(&m_app->window(), Qt::LeftButton, {}, centreOf(item("saveButton")));
        // Once the toast shows the number, the title must already have it, hence the plain compare
        // after the polling one. The ending 0001 needs a numbering that starts afresh for this
        // test.
        QTRY_COMPARE(toastText(), "Bon d'intervention BI-2026-0001 enregistré.");
        QCOMPARE(pageTitle(), "Bon d'intervention BI-2026-0001");
    }

    // A report deleted before its editor opens is said, and the editor closes.
    void aReportGoneMeanwhileClosesTheEditor()
    {
        start();
        SiteReport report = newReport(ReportType::work);
        SiteDb::instance().saveReport(report);
        // saveReport() has filled in the id, and the local copy keeps it after the row is deleted.
        // The editor is thus handed a report that looks stored but no longer is.
        SiteDb::instance().deleteReport(*report.id);
        // Opened directly, because openEditor() would wait for a form that is meant to go away.
        m_app->ui()->open(
            "ReportEditScreen",
            {{"site", QVariant::fromValue(m_site)}, {"report", QVariant::fromValue(report)}});
        QTRY_COMPARE(toastText(), "Ce bon n'existe plus.");
        QTRY_VERIFY(!m_app->find("reportForm"));
        // Depth 1 is the first page alone; an open editor makes it 2.
        QTRY_COMPARE(
            m_app->root()->property("stack").value<QQuickItem *>()->property("depth").toInt(), 1);
    }

    // Tab walks the form from the title to the signature button; typing one
    // letter and Escape leave with the report stored, quietly.
    void keyboardPathAndLeaving()
    {
        start();
        SiteReport report = newReport(ReportType::work);
        report.photos = {samplePhoto(1)};
        openEditor(report);
        if (QTest::currentTestFailed())
            return;
        item("title")->forceActiveFocus();
        // The starting name plus nine Tabs gives the ten names compared below. With one photo
        // there is a single photoTile stop.
        QStringList order {focusedName()};
        for (int i = 0; i < 9; ++i) {
            m_app->press(Qt::Key_Tab);
            order << focusedName();
        }
        QCOMPARE(order,
                 QStringList({"title", "offerText", "description", "actions", "technician", "hours",
                              "photoTile", "addPhotoButton", "clientName", "signButton"}));
        // From signButton, the first step back lands on clientName and the second on
        // addPhotoButton. Qt reports Shift+Tab as Key_Backtab, so that is the key sent.
        m_app->press(Qt::Key_Backtab, Qt::ShiftModifier);
        m_app->press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), "addPhotoButton");
        // The form scrolled to keep the focus in view.
        QVERIFY(item("reportForm")->property("contentY").toReal() > 0);

        item("technician")->forceActiveFocus();
        // One letter is enough to make the report worth storing; compare
        // leavingUntouchedStoresNothing(), where nothing is typed.
        m_app->type("P");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("reportForm"));
        const QList<SiteReport> reports = SiteDb::instance().reports(*m_site.id);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].technician, "P");
        QCOMPARE(reports[0].number, "BT-2026-0001");
        QVERIFY(toastText().isEmpty());
    }

    void leavingUntouchedStoresNothing()
    {
        start();
        openEditor(newReport(ReportType::observation));
        if (QTest::currentTestFailed())
            return;
        // Alt+Left is the other way back, beside Escape. The client name filled in from the site
        // must not count as a change, or this report would be stored.
        m_app->press(Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!m_app->find("reportForm"));
        QVERIFY(SiteDb::instance().reports(*m_site.id).isEmpty());
    }

    // The fault field offers the fault types holding what is typed; the
    // arrows and Enter pick one.
    void faultOffersFollowTheTyping()
    {
        start();
        openEditor(newReport(ReportType::intervention));
        if (QTest::currentTestFailed())
            return;
        item("offerText")->forceActiveFocus();
        m_app->type("COU");
        // Declared outside the macro because QTRY_VERIFY evaluates its expression repeatedly,
        // assigning the pointer each time; the later check that the list has closed uses it again.
        QObject *offers = nullptr;
        QTRY_VERIFY((offers = m_app->find("offers")) && offers->property("visible").toBool());
        // Capitals typed, mixed case found: the match ignores case. The order matters too, as the
        // arrows below count on it.
        QCOMPARE(editor()->faultOffers(), QStringList({"Court-circuit", "Coupure d’alimentation"}));
        // The first Down reaches "Court-circuit", the second "Coupure d’alimentation", which
        // Return then takes.
        m_app->press(Qt::Key_Down);
        m_app->press(Qt::Key_Down);
        m_app->press(Qt::Key_Return);
        // The list has to be closed before Escape is pressed, since Escape on an open list closes
        // the list and not the editor.
        QTRY_VERIFY(!offers->property("visible").toBool());
        QCOMPARE(editor()->faultType(), "Coupure d’alimentation");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("reportForm"));
        QCOMPARE(SiteDb::instance().reports(*m_site.id).first().faultType,
                 "Coupure d’alimentation");
    }

    // Six photos hide "Ajouter"; Delete on a photo removes it and brings the
    // button back. Enter shows a photo large, and Escape closes only that.
    void photosByKeyboard()
    {
        start();
        SiteReport report = newReport(ReportType::work);
        for (int i = 0; i < 6; ++i)
            report.photos << samplePhoto(i);
        openEditor(report);
        if (QTest::currentTestFailed())
            return;
        // The tiles appear some frames after the page, so their number is polled before any is
        // used.
        QTRY_COMPARE(shown(m_app->root(), "photoTile").size(), 6);
        QVERIFY(!item("addPhotoButton")->isVisible());

        shown(m_app->root(), "photoTile").first()->forceActiveFocus();
        m_app->press(Qt::Key_Return);
        QObject *viewer = nullptr;
        // Waits for "opened", not just for the item, so that Escape reaches a viewer that is fully
        // up. Once closed, the viewer can no longer be found, and the pointer must not be used
        // again.
        QTRY_VERIFY((viewer = m_app->find("photoViewer")) && viewer->property("opened").toBool());
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("photoViewer"));
        QVERIFY(m_app->find("reportForm"));

        // The list of tiles is fetched anew, and index 2 is the third tile, matching
        // report.photos[2] below. The screen, the controller's report and the dirty flag must all
        // follow the removal.
        shown(m_app->root(), "photoTile")[2]->forceActiveFocus();
        m_app->press(Qt::Key_Delete);
        QTRY_COMPARE(shown(m_app->root(), "photoTile").size(), 5);
        QCOMPARE(editor()->currentReport().photos.size(), 5);
        QVERIFY(!editor()->currentReport().photos.contains(report.photos[2]));
        QVERIFY(item("addPhotoButton")->isVisible());
        QVERIFY(editor()->isDirty());
    }

    // A click on a photo's cross removes it without showing it large.
    void removeButtonOnlyRemoves()
    {
        start();
        SiteReport report = newReport(ReportType::work);
        report.photos = {samplePhoto(1), samplePhoto(2)};
        openEditor(report);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(shown(m_app->root(), "removeButton").size(), 2);
        QTest::mouseClick(&m_app->window(), Qt::LeftButton, {},
                          centreOf(shown(m_app->root(), "removeButton").first()));
        QTRY_COMPARE(shown(m_app->root(), "photoTile").size(), 1);
        // That something does not appear can't be polled for. The pause gives a viewer opened by
        // the same click time to show up before the check.
        QTest::qWait(200);
        QVERIFY(!m_app->find("photoViewer"));
        QCOMPARE(editor()->currentReport().photos, QStringList {report.photos[1]});
    }

    // The client signs on the program's pad, titled for the client; going
    // back from it leaves the report unsigned and unchanged.
    void signButtonOpensThePad()
    {
        start();
        openEditor(newReport(ReportType::work));
        if (QTest::currentTestFailed())
            return;
        // The Tab reason makes the button take focus as it would from the keyboard, and Space then
        // presses it.
        item("signButton")->forceActiveFocus(Qt::TabFocusReason);
        m_app->press(Qt::Key_Space);
        auto *stack = m_app->root()->property("stack").value<QQuickItem *>();
        // The first page and the editor make 2, and the pad adds 1.
        QTRY_COMPARE(stack->property("depth").toInt(), 2 + 1);
        QTRY_VERIFY(!stack->property("busy").toBool());
        // Read only after the transition has ended, and not used after Escape, which takes the pad
        // off the stack.
        const auto *pad = stack->property("currentItem").value<QQuickItem *>();
        QCOMPARE(pad->property("title").toString(), "Signature du client");
        m_app->press(Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(m_app->find("reportForm"));
        QVERIFY(!editor()->isSigned());
        QVERIFY(!editor()->isDirty());
    }

    // Pictures of the editor for each type with photos and a signature, and
    // the documents they print, written to the folder named by
    // VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        start({1280, 900});
        Settings::instance().setMany({{"company_name", "Électro Kivu SARL"},
                                      {"company_phone", "+243 81 234 56 78"},
                                      {"company_address", "12, avenue du Lac, Goma"}});
        // A failed save returns from this lambda alone, so the remaining pictures of that sample
        // are still tried; the check after the next openEditor() in the loop then ends the test.
        const auto shoot = [&](const QString &name) {
            QTest::qWait(500); // transitions and images
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        // The photo counts cover different layouts: six fill the form and hide "Ajouter", while
        // three and two leave it showing.
        const struct
        {
            ReportType type;
            const char *name, *title, *fault, *description, *actions;
            int photos;
        } samples[] = {
            {ReportType::work, "work", "Remplacement du tableau divisionnaire",
             "Mauvais serrage / échauffement",
             "Bornier du disjoncteur général noirci, odeur de brûlé au local technique.",
             "Dépose de l'ancien tableau, pose d'un coffret 2 rangées, resserrage des "
             "connexions et essais.",
             3},
            {ReportType::intervention, "intervention", "Caméras du parking sans image",
             "Vidéosurveillance : pas d’image",
             "Trois caméras sur huit sans image depuis l'orage du 2 mars.",
             "Remplacement du switch PoE et de deux injecteurs ; reprise des connecteurs RJ45.", 6},
            {ReportType::observation, "observation", "État des gaines en toiture", "",
             "Gaines ICTA exposées au soleil, fissurées sur deux mètres.",
             "Prévoir un remplacement par gaine anti-UV avant la saison des pluies.", 2},
        };
        for (const auto &sample : samples) {
            SiteReport report = newReport(sample.type);
            report.title = sample.title;
            report.faultType = sample.fault;
            report.description = sample.description;
            report.actions = sample.actions;
            report.technician = "Patrick Bahati, Eric Kambale";
            // An observation has no hours field in the editor, so it gets none here.
            report.hours = sample.type == ReportType::observation ? 0 : 3.5;
            report.clientName = "M. Mukendi (gérant)";
            report.clientSignature = sampleSignature();
            for (int i = 0; i < sample.photos; ++i)
                report.photos << samplePhoto(i);
            // Saved first, so the editor opens on a stored report and the printed document is made
            // from the same data.
            SiteDb::instance().saveReport(report);
            openEditor(report);
            if (QTest::currentTestFailed())
                return;
            shoot(QString("report-%1").arg(sample.name));
            // A negative speed moves the content up, towards the end of the form. The call goes by
            // name through the meta-object, so no C++ type for the form is needed. The 600 ms here
            // and the 500 in shoot() let the movement settle before the picture.
            QMetaObject::invokeMethod(item("reportForm"), "flick", Q_ARG(qreal, 0),
                                      Q_ARG(qreal, -8000));
            QTest::qWait(600);
            shoot(QString("report-%1-end").arg(sample.name));
            QFile pdf(folder + QString("/report-%1.pdf").arg(sample.name));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write(SitePdf::report(m_site, report));
            pdf.close();
            m_app->press(Qt::Key_Escape);
            // The old form must be gone before the next round, or openEditor() would find it and
            // take it for the new one.
            QTRY_VERIFY(!m_app->find("reportForm"));
        }

        openEditor(newReport(ReportType::intervention));
        shoot("report-new");
        item("offerText")->forceActiveFocus();
        // Emits the arrow's signal by name to open the full list without typing. Two Escapes
        // follow: the first closes the list, the second leaves the editor, and each is waited for.
        QMetaObject::invokeMethod(m_app->find("offerArrow"), "clicked");
        shoot("report-fault-offers");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("offers")->property("visible").toBool());
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("reportForm"));
        SiteReport withPhoto = newReport(ReportType::work);
        withPhoto.photos = {samplePhoto(3)};
        openEditor(withPhoto);
        // Asks the controller directly to show the first photo, with no click on its tile. The
        // viewer stays open after the picture, and cleanup() takes it down with the window.
        editor()->photoClicked(0);
        shoot("report-photo-large");
    }
};

// The class has Q_OBJECT inside a .cpp, so its moc output is included below, after the full class
// definition.
VELMOR_TEST_MAIN(TestReportViews)
#include "test_report_views.moc"
