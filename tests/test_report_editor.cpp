/*
 * Exercises the site report editor through the setters and actions its page uses. A test builds a
 * report for the one stored site, hands it to an editor, queues the Ui's answers, acts, and then
 * compares the editor's state, what the Ui recorded and what the store holds. Edits stay in the
 * editor, marked by isDirty(), until save(), leave() or pdf() writes them. The tests of a refusing
 * store add triggers that make writes fail, which must come after any report they need has been
 * stored.
 */
#include "await.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_fixtures.h"
#include "report_edit_screen.h"
#include "site_db.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// The size is what the weight limit looks at; the fill makes files tell apart. The bytes are no
// real image, and adding a photo is expected to take them as they are.
PickedFile fileOf(qsizetype size, char fill = 'p')
{
    return {QStringLiteral("photo.jpg"), QByteArray(size, fill)};
}

// A report keeps its photos as base64 text, so the result compares directly with its photo list.
QString base64Of(const PickedFile &file)
{
    return QString::fromLatin1(file.bytes.toBase64());
}

// One message covers both reasons, because files too heavy and files past the limit are counted
// together.
const QString oneSkipped
    = QStringLiteral("1 photo ignorée : trop lourde (4 Mo max) ou limite atteinte.");
const QString twoSkipped
    = QStringLiteral("2 photos ignorées : trop lourdes (4 Mo max) ou limite atteinte.");

// Makes the store refuse every change to the reports, as a read-only file would.
void refuseReportChanges()
{
    // An SQLite trigger covers one event, hence three of them, named refuse_INSERT and so on.
    // Being temporary, they belong to the connection that made them: they go when it closes, and
    // they work here because reports are written through that same connection. Reading is not
    // affected, so tests can still check what is stored.
    for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
        AppDb::instance().execute(
            QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE %1 ON site_reports BEGIN "
                           "SELECT RAISE(ABORT, 'le fichier est en lecture seule'); END")
                .arg(QLatin1String(event)));
    }
}

// Asks the table itself, so reports of any site count and nothing depends on the code under test.
qint64 storedReportCount()
{
    return TempStore::scalar(QStringLiteral("SELECT COUNT(*) FROM site_reports")).toLongLong();
}

} // namespace

// The report editor driven as its page does, with a scripted Ui: what it
// stores, when, and what it says.
class TestReportEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<FakeUi> m_ui;
    // Gets its id from saveSite() in init(); the helpers below dereference that id, so they are
    // for use inside a test.
    Site m_site;

    // Has no id and no number, as a report nobody has saved. The date comes from the application's
    // clock and not from the system's, as the tests expect numbers of 2026.
    SiteReport newReport(ReportType type = ReportType::work) const
    {
        SiteReport report;
        report.siteId = *m_site.id;
        report.type = type;
        report.date = Clock::now();
        return report;
    }

    // saveReport() fills in the id and number of the report it is given, so the returned copy is
    // the stored report. Call this before refuseReportChanges(), or the insertion fails.
    SiteReport storedReport(ReportType type = ReportType::work) const
    {
        SiteReport report = newReport(type);
        report.title = QStringLiteral("Tableau du rez-de-chaussée");
        SiteDb::instance().saveReport(report);
        return report;
    }

    // The editor gets a plain pointer to the Ui, so it must be gone before cleanup(); the tests
    // see to it by keeping the editor in a local variable.
    std::unique_ptr<ReportEditController> editorOn(const SiteReport &report)
    {
        auto editor = std::make_unique<ReportEditController>();
        editor->setUi(m_ui.get());
        editor->load(m_site, report);
        return editor;
    }

    // Reads the report afresh from the store, so what the editor holds does not count. A report
    // that is not found comes back blank, and the comparison in the test then fails.
    SiteReport stored(qint64 id) const
    {
        for (const SiteReport &report : SiteDb::instance().reports(*m_site.id)) {
            if (report.id == id)
                return report;
        }
        return {};
    }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<FakeUi>();
        // The same test object serves all the tests, so the site is reset first: the old one still
        // has an id from a store that is gone.
        m_site = Site();
        m_site.name = QStringLiteral("Hôtel Les Volcans");
        m_site.clientName = QStringLiteral("Jean-Baptiste Mukendi");
        SiteDb::instance().saveSite(m_site);
    }

    // The editors were locals of the test and are already destroyed, so nothing points to the Ui
    // any more.
    void cleanup()
    {
        m_ui.reset();
        m_store.reset();
    }

    // Opening and saving.

    void fieldsShowTheReport_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("hoursText");
        QTest::addColumn<QString>("clientText");
        // Zero hours show as an empty field, not as "0", and a report without a client name shows
        // the client of its site.
        QTest::newRow("no hours, no client name") << 0.0 << ""
                                                  << ""
                                                  << "Jean-Baptiste Mukendi";
        QTest::newRow("whole hours") << 3.0 << "Mme Kahindo"
                                     << "3"
                                     << "Mme Kahindo";
        // The decimal sign on the page is a comma, whatever the number's own notation.
        QTest::newRow("decimal hours") << 1.5 << ""
                                       << "1,5"
                                       << "Jean-Baptiste Mukendi";
    }

    void fieldsShowTheReport()
    {
        QFETCH(double, hours);
        QFETCH(QString, clientName);
        QFETCH(QString, hoursText);
        QFETCH(QString, clientText);
        SiteReport report = newReport();
        report.hours = hours;
        report.clientName = clientName;
        auto editor = editorOn(report);
        QCOMPARE(editor->hours(), hoursText);
        QCOMPARE(editor->clientName(), clientText);
        QCOMPARE(editor->siteLine(), "Chantier : Hôtel Les Volcans");
        // Taking the client name from the site is not an edit; otherwise a report merely looked at
        // would be stored on leaving.
        QVERIFY(!editor->isDirty());
    }

    // Each type has its own number prefix. The store is new for each row, so the count is 0001
    // every time.
    void saveGivesTheNumberAndSays_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("number");
        QTest::newRow("work order") << ReportType::work << "Bon de travail"
                                    << "BT-2026-0001";
        QTest::newRow("intervention") << ReportType::intervention << "Bon d'intervention"
                                      << "BI-2026-0001";
        // The message stays masculine for an observation.
        QTest::newRow("observation") << ReportType::observation << "Observation"
                                     << "OB-2026-0001";
    }

    void saveGivesTheNumberAndSays()
    {
        QFETCH(ReportType, type);
        QFETCH(QString, title);
        QFETCH(QString, number);
        auto editor = editorOn(newReport(type));
        // With no number yet, the page title is the type alone; the first save adds the number to
        // it.
        QCOMPARE(editor->pageTitle(), title);
        editor->setReportTitle(QStringLiteral("  Coffret  "));
        QVERIFY(editor->isDirty());
        QVERIFY(editor->save());
        QVERIFY(!editor->isDirty());
        QCOMPARE(editor->pageTitle(), title + " " + number);
        QCOMPARE(m_ui->toasts, QStringList {title + " " + number + " enregistré."});
        const SiteReport saved = stored(*editor->currentReport().id);
        QCOMPARE(saved.number, number);
        QCOMPARE(saved.title, "Coffret");
        // Nobody typed this name: the one offered from the site is stored with the report.
        QCOMPARE(saved.clientName, "Jean-Baptiste Mukendi");
    }

    // The texts are stored trimmed and the hours read leniently; what a type
    // does not show is stored back as it was.
    void saveReadsTheFields_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<QString>("hoursText");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("faultType");
        QTest::newRow("comma") << ReportType::work << "2,5" << 2.5 << "Surcharge";
        // With no comma in the text, the point is the decimal sign, and the blanks around and
        // inside the number are dropped.
        QTest::newRow("point and blanks")
            << ReportType::intervention << " 1 234.5 " << 1234.5 << "Surcharge";
        // With both signs present, the comma is the decimal sign and the point is dropped:
        // "1.234,5" is 1234.5, not 1.2345.
        QTest::newRow("points group thousands")
            << ReportType::work << "1.234,5" << 1234.5 << "Surcharge";
        // The hours text is not used in this row; the expected values are the ones stored before
        // the editor opened.
        QTest::newRow("observation keeps hidden fields")
            << ReportType::observation << "4" << 4.0 << "Court-circuit";
    }

    void saveReadsTheFields()
    {
        QFETCH(ReportType, type);
        QFETCH(QString, hoursText);
        QFETCH(double, hours);
        QFETCH(QString, faultType);
        SiteReport report = newReport(type);
        report.faultType = QStringLiteral("Court-circuit");
        report.hours = 4;
        // Stored before editing, so that the observation has old values to keep and the other
        // types have old values to replace.
        SiteDb::instance().saveReport(report);
        auto editor = editorOn(report);
        // The page of an observation has no such fields, so their setters are not called for it.
        if (type != ReportType::observation) {
            editor->setHours(hoursText);
            editor->setFaultType(QStringLiteral(" Surcharge "));
        }
        editor->setDescription(QStringLiteral("\nDisjoncteur chaud au toucher.\n"));
        // Passing true makes a successful save silent, which the last check of this test confirms.
        QVERIFY(editor->save(true));
        const SiteReport saved = stored(*report.id);
        QCOMPARE(saved.hours, hours);
        QCOMPARE(saved.faultType, faultType);
        QCOMPARE(saved.description, "Disjoncteur chaud au toucher.");
        QVERIFY(m_ui->toasts.isEmpty());
    }

    // Hours that cannot be read are marked and refused out loud: the report
    // keeps its stored hours and the editor stays open.
    void unreadableHoursAreRefused()
    {
        SiteReport report = newReport(ReportType::work);
        report.hours = 4;
        SiteDb::instance().saveReport(report);
        auto editor = editorOn(report);
        editor->setHours(QStringLiteral("deux"));
        // The error is there as soon as the text is set, before any save.
        QCOMPARE(editor->hoursError(), "Nombre illisible");
        // The quiet flag silences success but not failure. Saving returns false, and the editor
        // stays dirty, so the typed text is not lost.
        QVERIFY(!editor->save(true));
        QCOMPARE(m_ui->toasts, QStringList {"Les heures ne sont pas un nombre lisible (ex. 2,5)."});
        QCOMPARE(stored(*report.id).hours, 4.0);
        QVERIFY(editor->isDirty());
    }

    // The typed text is looked for anywhere in a fault type, without regard to case, accents or
    // the shape of the apostrophe. "COU" finds both "Court-circuit" and "Coupure d’alimentation";
    // one more letter, "COUR", drops the second. The offers keep the order of faultTypes().
    void faultTypesOfferedForTheText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("empty") << "" << faultTypes();
        QTest::newRow("panne") << "panne" << QStringList {"Appareil en panne"};
        QTest::newRow("COUR") << "COUR" << QStringList {"Court-circuit"};
        QTest::newRow("COU") << "COU" << QStringList {"Court-circuit", "Coupure d’alimentation"};
        QTest::newRow("accent") << "défaut"
                                << QStringList {"Défaut d’isolement", "Défaut de mise à la terre"};
        QTest::newRow("accent left out")
            << "DEFAUT" << QStringList {"Défaut d’isolement", "Défaut de mise à la terre"};
        QTest::newRow("apostrophe as typed") << "d'alim" << QStringList {"Coupure d’alimentation"};
        QTest::newRow("nothing") << "plomberie" << QStringList {};
    }

    void faultTypesOfferedForTheText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        auto editor = editorOn(newReport());
        // The query filters the offers and is not part of the report, so the editor stays clean.
        editor->setProperty("faultQuery", typed);
        QCOMPARE(editor->faultOffers(), offered);
        // The "empty" row compares the list with itself and would not notice a lost entry; this
        // count does.
        QCOMPARE(faultTypes().size(), 15);
        QVERIFY(!editor->isDirty());
    }

    // Photos.

    // At most 6 photos of at most 4 000 000 bytes: a file too heavy is
    // skipped whatever the count, so a lighter one after it still finds the
    // free place; the files past the limit are skipped and counted.
    void addingPhotos_data()
    {
        QTest::addColumn<int>("already");
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<QList<int>>("added"); // indexes into `sizes`
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("dialogOpened");
        const QString two = twoSkipped, one = oneSkipped;
        // With no place left, the dialog would be pointless, so the person is told before it
        // opens.
        QTest::newRow("full: refused before the dialog")
            << 6 << QList<qsizetype> {} << QList<int> {}
            << QStringList {"6 photos maximum par bon."} << false;
        // The first file takes the last place, the second is too heavy and the third comes too
        // late: two are skipped.
        QTest::newRow("one place, a heavy one among three")
            << 5 << QList<qsizetype> {1000, 4'000'001, 2000} << QList<int> {0} << QStringList {two}
            << true;
        // A heavy file does not use up the place, so the second file gets it and the third finds
        // none.
        QTest::newRow("the heavy one first leaves the place to the next")
            << 5 << QList<qsizetype> {4'000'001, 1000, 2000} << QList<int> {1} << QStringList {two}
            << true;
        // The limit itself is allowed: 4 000 000 bytes pass and one byte more does not.
        QTest::newRow("exactly the limit")
            << 0 << QList<qsizetype> {4'000'000, 10} << QList<int> {0, 1} << QStringList {} << true;
        QTest::newRow("every one skipped")
            << 2 << QList<qsizetype> {4'000'001} << QList<int> {} << QStringList {one} << true;
        QTest::newRow("seven at once")
            << 0 << QList<qsizetype> {1, 2, 3, 4, 5, 6, 7} << QList<int> {0, 1, 2, 3, 4, 5}
            << QStringList {one} << true;
    }

    void addingPhotos()
    {
        QFETCH(int, already);
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(QList<int>, added);
        QFETCH(QStringList, toasts);
        QFETCH(bool, dialogOpened);
        SiteReport report = newReport();
        // These stand for photos already in the report; just their number matters to the limit.
        for (int i = 0; i < already; ++i)
            report.photos << QStringLiteral("cGhvdG8=");
        auto editor = editorOn(report);
        // Checks the model's signals and indexes at every change while the photos are added.
        QAbstractItemModelTester tester(editor->photos());
        QList<PickedFile> files;
        // Each file is filled with its own letter, so a wrong pick or a wrong order shows in the
        // comparison.
        for (int i = 0; i < sizes.size(); ++i)
            files << fileOf(sizes[i], char('a' + i));
        // Queued before the call, because the editor asks for the files while addPhoto() runs.
        m_ui->fileAnswers << files;

        test::await(editor->addPhoto());

        QCOMPARE(m_ui->toasts, toasts);
        QCOMPARE(m_ui->fileRequests.size(), dialogOpened ? 1 : 0);
        if (dialogOpened)
            QVERIFY(m_ui->fileRequests.first().images);
        // New photos go after the old ones, in the order in which they were picked.
        QStringList expected = report.photos;
        for (int index : added)
            expected << base64Of(files[index]);
        QCOMPARE(editor->currentReport().photos, expected);
        QCOMPARE(editor->photos()->rowCount(), expected.size());
        QCOMPARE(editor->canAddPhoto(), expected.size() < 6);
        // Files coming back from the dialog mark the report as changed, even in the row where each
        // was skipped. The refusal before the dialog leaves it unchanged.
        QCOMPARE(editor->isDirty(), dialogOpened);
        QCOMPARE(storedReportCount(), 0); // stored with the report, not at once
    }

    void cancelledPhotoDialogChangesNothing()
    {
        auto editor = editorOn(newReport());
        // No files are queued, which the scripted Ui answers as a cancelled dialog. The request is
        // still recorded, so the dialog did open.
        test::await(editor->addPhoto());
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QVERIFY(!editor->isDirty());
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void removingAPhoto()
    {
        SiteReport report = newReport();
        // Six different photos: the report starts full, and the comparison shows exactly which one
        // was taken out.
        report.photos = QStringList {"MQ==", "Mg==", "Mw==", "NA==", "NQ==", "Ng=="};
        auto editor = editorOn(report);
        QAbstractItemModelTester tester(editor->photos());
        QVERIFY(!editor->canAddPhoto());
        // One removal signal for one row: the view drops that photo and keeps the others.
        QSignalSpy removed(editor->photos(), &QAbstractItemModel::rowsRemoved);
        editor->removePhoto(1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(editor->currentReport().photos,
                 QStringList({"MQ==", "Mw==", "NA==", "NQ==", "Ng=="}));
        QVERIFY(editor->canAddPhoto());
        QVERIFY(editor->isDirty());
    }

    // Signature.

    void signing_data()
    {
        QTest::addColumn<QVariant>("drawn");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("dirty");
        // The drawing comes back as raw bytes and is kept as base64 text. The hex escape stops at
        // "P", which is no hex digit, so the first byte is 0x89.
        QTest::newRow("drawn") << QVariant(QByteArray("\x89PNG new")) << "iVBORyBuZXc=" << true;
        // An invalid QVariant is what the signature page returns when nothing was drawn; it must
        // not erase a signature given earlier.
        QTest::newRow("empty pad keeps the old one") << QVariant() << "b2xk" << false;
    }

    void signing()
    {
        QFETCH(QVariant, drawn);
        QFETCH(QString, signature);
        QFETCH(bool, dirty);
        SiteReport report = storedReport();
        // An older signature is stored first, so the test can tell a new one, a kept one and an
        // erased one apart.
        report.clientSignature = QStringLiteral("b2xk");
        SiteDb::instance().saveReport(report);
        auto editor = editorOn(report);
        m_ui->openAnswers["SignatureScreen"] << drawn;
        test::await(editor->sign());
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].properties,
                 QVariantMap({{"title", QStringLiteral("Signature du client")}}));
        QCOMPARE(editor->currentReport().clientSignature, signature);
        QCOMPARE(editor->isDirty(), dirty);
        // Stored at the next save only.
        QCOMPARE(stored(*report.id).clientSignature, "b2xk");
        // Leaving is the next save here: it writes the new signature when one was drawn and has
        // nothing to write otherwise.
        editor->leave();
        QCOMPARE(stored(*report.id).clientSignature, signature);
    }

    // Leaving.

    // The page closes at once; it stores the report quietly first only when
    // something was changed on it, so a new report nobody touched is not stored.
    void leavingStoresOnlyWhenChanged_data()
    {
        // Each row carries the edit itself as a function, so one test body covers every setter.
        // The lambdas are wrapped in Edit because a QTest column takes values of exactly its
        // declared type, and every lambda has a type of its own.
        QTest::addColumn<std::function<void(ReportEditController &)>>("edit");
        QTest::addColumn<bool>("storedReport");
        using Edit = std::function<void(ReportEditController &)>;
        QTest::newRow("untouched") << Edit([](ReportEditController &) {}) << false;
        QTest::newRow("title") << Edit([](auto &e) { e.setReportTitle("C"); }) << true;
        QTest::newRow("fault") << Edit([](auto &e) { e.setFaultType("A"); }) << true;
        QTest::newRow("description") << Edit([](auto &e) { e.setDescription("d"); }) << true;
        QTest::newRow("actions") << Edit([](auto &e) { e.setActions("a"); }) << true;
        QTest::newRow("technician") << Edit([](auto &e) { e.setTechnician("P"); }) << true;
        QTest::newRow("hours") << Edit([](auto &e) { e.setHours("2"); }) << true;
        QTest::newRow("client") << Edit([](auto &e) { e.setClientName("X"); }) << true;
        QTest::newRow("date") << Edit([](auto &e) {
            // With a valid date, QDateTime turns the invalid QTime() into midnight.
            e.dateChosen(QDateTime(QDate(2026, 2, 1), QTime()));
        }) << true;
        // Looking through the fault offers is not an edit, so it must not cause a new report to be
        // stored.
        QTest::newRow("fault offers only")
            << Edit([](auto &e) { e.setProperty("faultQuery", "cour"); }) << false;
    }

    void leavingStoresOnlyWhenChanged()
    {
        QFETCH(std::function<void(ReportEditController &)>, edit);
        // This local hides the member function storedReport(); the report edited here starts out
        // with no place in the store.
        QFETCH(bool, storedReport);
        auto editor = editorOn(newReport());
        edit(*editor);
        QSignalSpy closed(editor.get(), &ReportEditController::closeRequested);
        editor->leave();
        // The page is asked to close exactly once, whether or not something had to be stored
        // first.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(storedReportCount(), storedReport ? 1 : 0);
        // Storing on the way out gives the number just as an ordinary save does, but without the
        // message.
        if (storedReport)
            QCOMPARE(SiteDb::instance().reports(*m_site.id).first().number, "BT-2026-0001");
        QVERIFY(m_ui->toasts.isEmpty());
    }

    // A store that refuses the report keeps the editor open with what was
    // typed, and says why; an untouched report leaves without the store.
    void leavingWhenTheStoreRefuses_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited") << true;
        QTest::newRow("untouched") << false;
    }

    void leavingWhenTheStoreRefuses()
    {
        QFETCH(bool, edited);
        // Stored before the triggers exist; the other way round, this setup would be refused.
        const SiteReport report = storedReport();
        auto editor = editorOn(report);
        if (edited)
            editor->setTechnician(QStringLiteral("Patrick"));
        refuseReportChanges();
        QSignalSpy closed(editor.get(), &ReportEditController::closeRequested);
        editor->leave();
        // The edited report needs a write, which fails, so the page stays. The untouched one needs
        // none and closes although the store would refuse.
        QCOMPARE(closed.size(), edited ? 0 : 1);
        QCOMPARE(m_ui->toasts,
                 edited ? QStringList {"le fichier est en lecture seule"} : QStringList {});
        // Still dirty after the failed save, so the person can try again and lose nothing.
        QCOMPARE(editor->isDirty(), edited);
        QCOMPARE(editor->technician(), edited ? "Patrick" : "");
    }

    // A stored report is edited as the store holds it, photos and signature
    // included, whatever the page that opens it holds; one that is gone
    // is said and closes the editor.
    void openingAStoredReportReadsItWhole()
    {
        SiteReport report = newReport();
        report.title = QStringLiteral("Tableau");
        report.photos = QStringList {QStringLiteral("cGhvdG8=")};
        report.clientSignature = QStringLiteral("c2lnbmF0dXJl");
        SiteDb::instance().saveReport(report);
        // The same report with its heavy parts left out, as a list might hold it. The id is what
        // leads the editor to the stored one.
        SiteReport listed = report;
        listed.photos.clear();
        listed.clientSignature.clear();
        ReportEditController editor;
        editor.setUi(m_ui.get());
        QSignalSpy closed(&editor, &ReportEditController::closeRequested);
        // Goes through the properties that a page sets, and not through load() as editorOn() does.
        editor.setSite(QVariant::fromValue(m_site));
        editor.setReport(QVariant::fromValue(listed));
        // Equal to the stored report and not to the one passed in: had the editor kept the latter,
        // its next save would wipe the photos and the signature.
        QCOMPARE(editor.currentReport(), report);
        QVERIFY(editor.isSigned());
        QCOMPARE(editor.photos()->rowCount(), 1);
        QVERIFY(!editor.isDirty());

        // The page still holds the old copy while its id no longer exists in the store. Setting it
        // again has to end in a message and a closed page, not in an editor on missing data.
        SiteDb::instance().deleteReport(*report.id);
        editor.setReport(QVariant::fromValue(listed));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_ui->toasts, QStringList {"Ce bon n'existe plus."});
    }

    // Deleting.

    void deletingANeverStoredReport_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QList<bool>>("answers"); // to the question, if asked
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("closes");
        const QStringList asked {"Supprimer ce bon ? Ce qui a été saisi sera perdu."};
        // No answer is queued, because no question may be asked when there is nothing to lose.
        QTest::newRow("untouched") << false << QList<bool> {} << QStringList {} << true;
        QTest::newRow("typed, yes") << true << QList<bool> {true} << asked << true;
        QTest::newRow("typed, no") << true << QList<bool> {false} << asked << false;
    }

    // A report never stored closes at once when nothing was typed into it;
    // what was typed is only dropped once the person agrees. Nothing is stored.
    void deletingANeverStoredReport()
    {
        QFETCH(bool, typed);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, closes);
        auto editor = editorOn(newReport(ReportType::intervention));
        if (typed)
            editor->setReportTitle(QStringLiteral("Typed, then dropped"));
        m_ui->confirmAnswers << answers;
        QSignalSpy closed(editor.get(), &ReportEditController::closeRequested);
        test::await(editor->deleteReport());
        QCOMPARE(m_ui->confirmations, questions);
        QCOMPARE(closed.size(), closes ? 1 : 0);
        // Dirty is expected only after a refusal. Once the person agreed, the editor counts as
        // unchanged, so closing the page does not store the dropped text.
        QCOMPARE(editor->isDirty(), typed && !closes);
        QCOMPARE(storedReportCount(), 0);
    }

    void deletingAStoredReportAsks_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        // The question uses the type's title in lower case, followed by the number, which keeps
        // its capitals.
        QTest::newRow("work order, yes")
            << ReportType::work << true << "Supprimer bon de travail BT-2026-0001 ?";
        QTest::newRow("intervention, no")
            << ReportType::intervention << false << "Supprimer bon d'intervention BI-2026-0001 ?";
        QTest::newRow("observation, yes")
            << ReportType::observation << true << "Supprimer observation OB-2026-0001 ?";
    }

    void deletingAStoredReportAsks()
    {
        QFETCH(ReportType, type);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        auto editor = editorOn(storedReport(type));
        // Leaves an unsaved edit behind, so that the leave() at the end would have something to
        // store.
        editor->setActions(QStringLiteral("Typed after the last save"));
        m_ui->confirmAnswers << yes;
        QSignalSpy closed(editor.get(), &ReportEditController::closeRequested);
        test::await(editor->deleteReport());
        QCOMPARE(m_ui->confirmations, QStringList {question});
        QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        // Counted before leave(), which may ask to close as well.
        QCOMPARE(closed.size(), yes ? 1 : 0);
        QCOMPARE(storedReportCount(), yes ? 0 : 1);
        // Leaving after a delete never stores the report again.
        editor->leave();
        // After a yes, the edit must not bring the report back. After a no, leave() saves it onto
        // the existing report, so the count stays at one.
        QCOMPARE(storedReportCount(), yes ? 0 : 1);
    }

    void deletingWhenTheStoreRefuses()
    {
        auto editor = editorOn(storedReport());
        // Added after the report is stored, because the triggers refuse insertions as well as
        // deletions.
        refuseReportChanges();
        m_ui->confirmAnswers << true;
        QSignalSpy closed(editor.get(), &ReportEditController::closeRequested);
        test::await(editor->deleteReport());
        // The page stays open on a report that still exists, and the store's own message is shown.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(m_ui->toasts, QStringList {"le fichier est en lecture seule"});
        QCOMPARE(storedReportCount(), 1);
    }

    // The document.

    // A new, empty report is stored first, so that its document and file
    // carry its number; then it is previewed or shared.
    void documentStoresFirst_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<ReportEditController::DocumentUse>("use");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        using Use = ReportEditController::DocumentUse;
        // A shared document goes out with its file name and no title, while a preview also gets
        // the page title. The file name puts the type's prefix before the number, which begins
        // with the same letters.
        QTest::newRow("work order, share")
            << ReportType::work << Use::share << "BT_BT-2026-0001.pdf"
            << "";
        QTest::newRow("intervention, preview")
            << ReportType::intervention << Use::preview << "BI_BI-2026-0001.pdf"
            << "Bon d'intervention BI-2026-0001";
        QTest::newRow("observation, preview")
            << ReportType::observation << Use::preview << "OB_OB-2026-0001.pdf"
            << "Observation OB-2026-0001";
    }

    void documentStoresFirst()
    {
        QFETCH(ReportType, type);
        QFETCH(ReportEditController::DocumentUse, use);
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        auto editor = editorOn(newReport(type));
        // Unlike leave(), this stores a report that nobody has touched, since the document needs
        // its number.
        test::await(editor->pdf(use));
        QCOMPARE(storedReportCount(), 1);
        QVERIFY(!editor->isDirty());
        const QList<FakeUi::Document> &documents
            = use == ReportEditController::DocumentUse::share ? m_ui->shares : m_ui->previews;
        // Exactly one document in both lists together, so the other use was not triggered as well.
        QCOMPARE(m_ui->shares.size() + m_ui->previews.size(), 1);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents[0].fileName, fileName);
        QCOMPARE(documents[0].title, title);
        // A PDF file begins with these characters, so this shows that a document was really
        // written.
        QVERIFY(documents[0].bytes.startsWith("%PDF"));
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void documentFailuresAreSaid_data()
    {
        QTest::addColumn<bool>("storeRefuses");
        QTest::addColumn<QString>("shareError");
        QTest::addColumn<QString>("toast");
        // The empty share error means that sharing would work, so the toast can come from the
        // store alone.
        QTest::newRow("store refuses: no document") << true << ""
                                                    << "le fichier est en lecture seule";
        QTest::newRow("share fails") << false << "Aucune application pour partager."
                                     << "Aucune application pour partager.";
    }

    void documentFailuresAreSaid()
    {
        QFETCH(bool, storeRefuses);
        QFETCH(QString, shareError);
        QFETCH(QString, toast);
        auto editor = editorOn(newReport());
        // Before pdf() runs, so its first step, storing the report, is the one that fails.
        if (storeRefuses)
            refuseReportChanges();
        m_ui->shareError = shareError;
        editor->setTechnician(QStringLiteral("Patrick"));
        test::await(editor->pdf(ReportEditController::DocumentUse::share));
        QCOMPARE(m_ui->toasts, QStringList {toast});
        QVERIFY(m_ui->shares.isEmpty());
        // Storing comes before sharing: when the share fails, the report and its number remain,
        // and when the store refuses, nothing is shared.
        QCOMPARE(storedReportCount(), storeRefuses ? 0 : 1);
    }

    // A text box taller than a page cannot be laid out: the reason is said,
    // the report stays stored.
    void documentTooLongIsSaid()
    {
        auto editor = editorOn(newReport());
        QString text;
        // Four hundred lines, each ended by a line break, make the description far taller than one
        // page.
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("Ligne %1 du constat.\n").arg(i);
        editor->setDescription(text);
        test::await(editor->pdf(ReportEditController::DocumentUse::preview));
        QCOMPARE(m_ui->toasts.size(), 1);
        // The exact wording is left open; what counts is that a reason is given.
        QVERIFY(!m_ui->toasts[0].isEmpty());
        QVERIFY(m_ui->previews.isEmpty());
        // The save had already happened when the layout failed, and it is not undone.
        QCOMPARE(storedReportCount(), 1);
    }

    void photoShownLarge()
    {
        const QByteArray png
            = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z"
                                     "8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        SiteReport report = newReport();
        report.photos = QStringList {QString::fromLatin1(png.toBase64()), "bm90IGFuIGltYWdl"};
        auto editor = editorOn(report);
        // Clicked first on purpose: the single opening counted below then has to come from the
        // real image.
        editor->photoClicked(1); // not an image: nothing to show
        editor->photoClicked(0);
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].component, "PhotoViewer");
        // The viewer gets the picture inside the address itself, so the photo of a report not yet
        // stored can be shown without a file.
        QVERIFY(m_ui->opened[0].properties.value("source").toString().startsWith(
            "data:image/png;base64,"));
    }
};

VELMOR_TEST_MAIN(TestReportEditor)
#include "test_report_editor.moc"
