/*
 * Follows an update offer all the way: what UpdateService makes of a server's manifest, the texts
 * built from it, the start-up steps that show the dialog, and the gestures that answer it. An
 * answer that cannot be used, or none at all, has to come out as an empty optional, with no error
 * to show. The shell tests run the catalogue, update and backup steps together against one server,
 * so their answers are queued in request order: catalogue, then manifest. FakeUi and WaitingUi
 * stand in for the person there, while dialogGestures() and screenshots() open the dialog in an
 * AppWindow.
 */
#include "app_window.h"
#include "await.h"
#include "background_work.h"
#include "backup_service.h"
#include "fake_ui.h"
#include "local_http_server.h"
#include "qml_ui.h"
#include "startup.h"
#include "sync_service.h"
#include "temp_store.h"
#include "test_main.h"
#include "update_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTest>
#include <qcorotask.h>

using namespace velmor;
using namespace velmor::test;

using Answer = LocalHttpServer::Answer;
using Delivery = LocalHttpServer::Delivery;

// Lets the type be a test data column. The macro specialises a Qt template, so it has to stand
// outside any namespace and name the type in full.
Q_DECLARE_METATYPE(std::optional<velmor::UpdateInfo>)

namespace {

using namespace std::chrono_literals;

const QString download = QStringLiteral("https://downloads.example.com/velmor-setup-1.4.0.exe");

// JSON written with single quotes, easier to read here.
QByteArray json(const char *text)
{
    // Every single quote is replaced, so a text given here cannot contain an apostrophe: it would
    // end the JSON string.
    return QByteArray(text).replace('\'', '"');
}

Answer manifest(const char *text)
{
    // Says JSON whatever the text is, so a row with a broken body is refused for the body and not
    // for its type.
    return Answer {200, {{"Content-Type", "application/json"}}, json(text)};
}

std::optional<UpdateInfo> check(UpdateService &service)
{
    return test::await(service.check());
}

// "Plus tard" answers with an invalid QVariant, the same as a value not yet set. The separate flag
// tells a declined dialog from one still open.
struct Outcome
{
    bool closed = false;
    QVariant value;
};

// Callers drop the returned task, and the coroutine goes on without them. It therefore takes its
// arguments by value and shares the outcome, which stays alive even if the test has returned
// early; the ui is a bare pointer and has to outlive the dialog.
QCoro::Task<> openInto(QmlUi *ui, QString component, QVariantMap properties,
                       std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await ui->open(component, properties);
    // Set last, so that whoever sees it true finds the value already in place.
    outcome->closed = true;
}

const UpdateInfo sampleUpdate {QStringLiteral("1.4.0"),
                               QStringLiteral("Devises plus rapides, signature du client sur le "
                                              "devis."),
                               download};

// Two ways to accept and two to decline, one by button and one by key for each.
enum class Gesture { clickUpdate, clickLater, enter, escape };

// A Ui whose dialogs stay open until the test answers them, as a person who
// has gone for a coffee.
class WaitingUi : public FakeUi
{
    Q_OBJECT
public:
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        // Noted before the wait, so a test can see that the dialog is open while it is still
        // unanswered.
        opened << Opened {component, properties};
        co_await qCoro(this, &WaitingUi::answered);
        // An invalid value is what a dialog closed without accepting gives.
        co_return QVariant();
    }

signals:
    void answered();
};

} // namespace

// Stands after the unnamed namespace because the macro needs global scope, and before the test
// class, which uses Gesture as a column.
Q_DECLARE_METATYPE(Gesture)

class TestUpdateService : public QObject
{
    Q_OBJECT

private slots:
    // What the server answers, and what the check makes of it.
    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<std::optional<UpdateInfo>>("offered");

        // The expected result of every row that must not lead to an offer, whatever the reason.
        const std::optional<UpdateInfo> nothing;
        const std::optional<UpdateInfo> withNotes = UpdateInfo {
            QStringLiteral("1.4.0"), QStringLiteral("Devises plus rapides."), download};

        // Builds are compared, not versions. The running build is 4, so 5 is offered, while 4 and
        // 3 in the next rows are not. Of the two addresses, the windows one is taken.
        QTest::newRow("build 5") << manifest(
            "{'build': 5, 'version': '1.4.0', 'notes': 'Devises plus rapides.', "
            "'windows': 'https://downloads.example.com/velmor-setup-1.4.0.exe', "
            "'android': 'https://downloads.example.com/velmor.apk'}")
                                 << withNotes;
        QTest::newRow("build 4, the running one")
            << manifest("{'build': 4, 'version': '1.3.0', 'windows': 'https://a.example/s.exe'}")
            << nothing;
        QTest::newRow("older build")
            << manifest("{'build': 3, 'version': '1.2.0', 'windows': 'https://a.example/s.exe'}")
            << nothing;
        // A newer version text does not make up for the missing build.
        QTest::newRow("no build") << manifest(
            "{'version': '1.4.0', 'windows': 'https://a.example/s.exe'}")
                                  << nothing;
        // A whole number written as text counts: "12" is above 4. The missing version and notes
        // come out empty and do not stop the offer.
        QTest::newRow("build as the text 12, version and notes absent")
            << manifest("{'build': '12', 'windows': 'https://a.example/s.exe'}")
            << std::optional(UpdateInfo {{}, {}, QStringLiteral("https://a.example/s.exe")});
        // Equal to 5 in value, but written with a fraction. This row and the next (1e1, which is
        // 10) are refused for how the number is written, although both values are above 4.
        QTest::newRow("build 5.0 is not a whole number")
            << manifest("{'build': 5.0, 'version': '1.4.0', 'windows': 'https://a.example/s'}")
            << nothing;
        QTest::newRow("build with an exponent")
            << manifest("{'build': 1e1, 'windows': 'https://a.example/s'}") << nothing;
        // The nested 9.5 comes first in the text and would be refused. Taking the first "build"
        // found would therefore lose the offer that the outer 6 makes.
        QTest::newRow("only the top-level build counts")
            << manifest("{'android': {'build': 9.5, 'notes': [1, 2.0]}, 'build':6,"
                        "'windows': 'https://a.example/s'}")
            << std::optional(UpdateInfo {{}, {}, QStringLiteral("https://a.example/s")});
        QTest::newRow("build as a text that is no number")
            << manifest("{'build': 'cinq', 'windows': 'https://a.example/s.exe'}") << nothing;
        // Numbers are turned into text as written: 2 gives "2" and 1.5 gives "1.5".
        QTest::newRow("version and notes given as numbers")
            << manifest(
                   "{'build': 6, 'version': 2, 'notes': 1.5, 'windows': 'https://a.example/s'}")
            << std::optional(UpdateInfo {QStringLiteral("2"), QStringLiteral("1.5"),
                                         QStringLiteral("https://a.example/s")});
        // The android address is no substitute for the missing one.
        QTest::newRow("windows missing")
            << manifest("{'build': 5, 'version': '1.4.0', 'android': 'https://a.example/a.apk'}")
            << nothing;
        QTest::newRow("windows empty")
            << manifest("{'build': 5, 'version': '1.4.0', 'windows': ''}") << nothing;
        // An accepted address is opened as a link, so a file or program of this machine must not
        // get that far. The rows below hold the same line for http and other schemes.
        QTest::newRow("windows a file of this machine")
            << manifest("{'build': 5, 'windows': 'file:///C:/Windows/System32/cmd.exe'}")
            << nothing;
        QTest::newRow("windows over plain http")
            << manifest("{'build': 5, 'windows': 'http://downloads.example.com/setup.exe'}")
            << nothing;
        // Four backslashes here are two in the JSON text and one in the value, so the address
        // reads C:\setup.exe.
        QTest::newRow("windows a path without scheme")
            << manifest("{'build': 5, 'windows': 'C:\\\\setup.exe'}") << nothing;
        QTest::newRow("windows another scheme")
            << manifest("{'build': 5, 'windows': 'ms-settings:windowsupdate'}") << nothing;
        // The body alone would be a good offer of build 9; the status is what rules it out.
        QTest::newRow("404") << Answer {404,
                                        {},
                                        json("{'build': 9, 'windows': 'https://a.example/s'}")}
                             << nothing;
        QTest::newRow("not JSON") << manifest("<html>Bientôt</html>") << nothing;
        // Again a good offer, but wrapped in an array, which is not searched.
        QTest::newRow("JSON but not an object")
            << manifest("[{'build': 9, 'windows': 'https://a.example/s'}]") << nothing;
        // The server announces 400 bytes and closes long before that, in the middle of the
        // address.
        QTest::newRow("cut off before the end")
            << Answer {200,
                       {{"Content-Length", "400"}},
                       json("{'build': 9, 'windows': 'https://a"),
                       Delivery::untilClose}
            << nothing;
    }
    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(std::optional<UpdateInfo>, offered);
        LocalHttpServer server;
        server.answers << answer;
        QNetworkAccessManager network;
        UpdateService service(&network, server.url());

        QCOMPARE(check(service), offered);
        // Exactly one, so an answer that is refused is not asked for a second time.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().method, QByteArray("GET"));
        QCOMPARE(server.requests.first().path, QByteArray("/velmor/version.json"));
    }

    void silentWithoutAnswer_data()
    {
        QTest::addColumn<Delivery>("delivery");
        QTest::newRow("says nothing") << Delivery::never;
        QTest::newRow("too slow to finish") << Delivery::trickle;
    }
    void silentWithoutAnswer()
    {
        QFETCH(Delivery, delivery);
        LocalHttpServer server;
        // A good offer in both rows, so the empty result can only come from the time limit.
        server.answers << Answer {
            200, {}, json("{'build': 9, 'windows': 'https://a.example/s'}"), delivery};
        QNetworkAccessManager network;
        UpdateService service(&network, server.url());
        service.setTimeLimit(300ms);

        QElapsedTimer waited;
        waited.start();
        QCOMPARE(check(service), std::optional<UpdateInfo>());
        // Far above the 300 ms limit, so a slow machine does not fail the test, yet low enough to
        // notice a limit that does not work.
        QVERIFY2(waited.elapsed() < 5000, "the limit ends the wait");
    }

    void silentWithoutServer_data()
    {
        // A refused connection, a distant server without https and an empty address must all look
        // the same to the caller as having no update.
        QTest::addColumn<QUrl>("server");
        QTest::newRow("nobody listening") << LocalHttpServer::closedPort();
        QTest::newRow("plain http far away") << QUrl("http://downloads.example.com");
        QTest::newRow("no address") << QUrl();
    }
    void silentWithoutServer()
    {
        QFETCH(QUrl, server);
        QNetworkAccessManager network;
        UpdateService service(&network, server);

        QCOMPARE(check(service), std::optional<UpdateInfo>());
    }

    void dialogTexts_data()
    {
        QTest::addColumn<UpdateInfo>("update");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");

        // The notes come first, then the reassurance as a paragraph of its own.
        QTest::newRow("with a note")
            << UpdateInfo {"1.4.0", "Devises plus rapides.", download}
            << "Nouvelle version 1.4.0 disponible"
            << "Devises plus rapides.\n\nVos devis et réglages sont conservés.";
        // With no version, the spaces on both sides of it remain, hence the two in the expected
        // title. A general sentence takes the place of the missing notes, in the same paragraph as
        // the reassurance.
        QTest::newRow("without notes nor version")
            << UpdateInfo {{}, {}, download} << "Nouvelle version  disponible"
            << "Une mise à jour de Velmor Devis est disponible. Vos devis et réglages sont "
               "conservés.";
    }
    void dialogTexts()
    {
        QFETCH(UpdateInfo, update);
        QFETCH(QString, title);
        QFETCH(QString, message);

        QCOMPARE(update.title(), title);
        QCOMPARE(update.message(), message);
    }

    // The shell's work: the download first, then the check, then the dialog,
    // and the address opened only when the person accepts it.
    void shellOffersTheUpdate_data()
    {
        QTest::addColumn<QVariant>("dialogAnswer");
        QTest::addColumn<QList<QUrl>>("opened");
        // Only a true answer opens the address. The invalid QVariant of the next row covers every
        // way of closing the dialog without accepting.
        QTest::newRow("Mettre à jour") << QVariant(true) << QList<QUrl> {QUrl(download)};
        QTest::newRow("Plus tard, Escape or a click outside") << QVariant() << QList<QUrl>();
    }
    void shellOffersTheUpdate()
    {
        QFETCH(QVariant, dialogAnswer);
        QFETCH(QList<QUrl>, opened);
        const TempStore store;
        LocalHttpServer server;
        // The 404 ends the catalogue step without storing anything and leaves the second answer
        // for the manifest.
        server.answers << Answer {404, {}, {}}
                       << manifest(
                              "{'build': 5, 'version': '1.4.0', 'notes': 'Devises plus rapides.', "
                              "'windows': 'https://downloads.example.com/velmor-setup-1.4.0.exe'}");
        QNetworkAccessManager network;
        SyncService sync(&network, server.url());
        UpdateService updates(&network, server.url());
        BackupService backup;
        FakeUi ui;
        // Answers are queued under the component's name, and have to be there before the work
        // starts.
        ui.openAnswers[QStringLiteral("UpdateDialog")] << dialogAnswer;

        BackgroundWork work(shellBackgroundSteps(ui, sync, updates, backup));
        work.start();
        QTRY_VERIFY(work.isFinished());

        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(0).path, QByteArray("/velmor/catalogue-zelmaq.xlsx"));
        QCOMPARE(server.requests.at(1).path, QByteArray("/velmor/version.json"));
        QCOMPARE(ui.opened.size(), 1);
        QCOMPARE(ui.opened.first().component, QStringLiteral("UpdateDialog"));
        // The dialog is given its texts but not the address: opening the link is left to the step
        // that asked.
        QCOMPARE(ui.opened.first().properties,
                 (QVariantMap {{"title", "Nouvelle version 1.4.0 disponible"},
                               {"message",
                                "Devises plus rapides.\n\nVos devis et réglages sont "
                                "conservés."}}));
        QCOMPARE(ui.links, opened);
        // The catalogue's 404 stays silent at start-up.
        QCOMPARE(ui.toasts, QStringList());
    }

    // The daily copy is written while the update dialog waits for its answer.
    void theDailyCopyDoesNotWaitForTheUpdateDialog()
    {
        const TempStore store;
        LocalHttpServer server;
        server.answers << Answer {404, {}, {}}
                       << manifest("{'build': 5, 'version': '1.4.0', 'windows': "
                                   "'https://downloads.example.com/velmor-setup-1.4.0.exe'}");
        QNetworkAccessManager network;
        SyncService sync(&network, server.url());
        UpdateService updates(&network, server.url());
        BackupService backup;
        WaitingUi ui;

        BackgroundWork work(shellBackgroundSteps(ui, sync, updates, backup));
        work.start();
        // The work is now held by a dialog that nobody has answered.
        QTRY_COMPARE(ui.opened.size(), 1);
        // Compared at once, without retrying: the copy already has to exist when the dialog is
        // seen open.
        QCOMPARE(BackupService::automaticCopies(BackupService::folder()).size(), 1);
        QVERIFY(!work.isFinished());
        // Lets the waiting open() return, and with it the last step still going.
        emit ui.answered();
        QTRY_VERIFY(work.isFinished());
    }

    void shellShowsNothingWithoutUpdate()
    {
        const TempStore store;
        LocalHttpServer server;
        // Build 4 is the running one, so the manifest is read but offers nothing.
        server.answers << Answer {404, {}, {}}
                       << manifest("{'build': 4, 'windows': 'https://a.example/s.exe'}");
        QNetworkAccessManager network;
        SyncService sync(&network, server.url());
        UpdateService updates(&network, server.url());
        BackupService backup;
        FakeUi ui;

        BackgroundWork work(shellBackgroundSteps(ui, sync, updates, backup));
        work.start();
        QTRY_VERIFY(work.isFinished());
        // Shows that the check did take place, so the missing dialog is due to its result.
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(ui.opened.size(), 0);
    }

    // The dialog as the person meets it: only "Mettre à jour" (a click or
    // Enter, where the focus starts) answers yes.
    void dialogGestures_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("Mettre à jour") << Gesture::clickUpdate << QVariant(true);
        QTest::newRow("Enter") << Gesture::enter << QVariant(true);
        QTest::newRow("Plus tard") << Gesture::clickLater << QVariant();
        QTest::newRow("Escape") << Gesture::escape << QVariant();
    }
    void dialogGestures()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QVariant, answer);
        AppWindow app;
        QVERIFY(app.showAndWaitForFrame());
        auto outcome = std::make_shared<Outcome>();
        // Not awaited, because the gesture has to come while the dialog is open.
        openInto(app.ui(), "UpdateDialog",
                 {{"title", sampleUpdate.title()}, {"message", sampleUpdate.message()}}, outcome);
        QTRY_VERIFY(app.find("updateButton"));
        // Enter goes to whatever has the focus, so pressing it any earlier could miss the button.
        // This also checks that the focus starts there.
        QTRY_VERIFY(app.find("updateButton")->property("activeFocus").toBool());
        QCOMPARE(app.find("updateTitle")->property("text"), "Nouvelle version 1.4.0 disponible");
        QCOMPARE(app.find("updateMessage")->property("text"), sampleUpdate.message());

        switch (gesture) {
        case Gesture::clickUpdate:
            // Emits the button's signal by name, which does not depend on where the button lies on
            // the screen.
            QMetaObject::invokeMethod(app.find("updateButton"), "clicked");
            break;
        case Gesture::clickLater:
            QMetaObject::invokeMethod(app.find("laterButton"), "clicked");
            break;
        case Gesture::enter:
            // Sent to the window, not to the button, so the focus decides who gets it.
            QTest::keyClick(&app.window(), Qt::Key_Return);
            break;
        case Gesture::escape:
            QTest::keyClick(&app.window(), Qt::Key_Escape);
            break;
        }
        // The value means something only once the dialog has closed; before that it looks like a
        // "Plus tard".
        QTRY_VERIFY(outcome->closed);
        QCOMPARE(outcome->value, answer);
        // Retried, as the popup may still be closing when its answer has already arrived.
        QTRY_COMPARE(app.openPopups().size(), 0);
    }

    // A picture of the dialog for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        // Saving a picture does not create missing folders, so the folder is made first.
        QDir().mkpath(folder);
        // A fixed size keeps pictures from different runs comparable.
        AppWindow app({1280, 800});
        QVERIFY(app.showAndWaitForFrame());
        // Nobody answers this dialog, so its outcome is not kept.
        openInto(app.ui(), "UpdateDialog",
                 {{"title", sampleUpdate.title()}, {"message", sampleUpdate.message()}},
                 std::make_shared<Outcome>());
        QTRY_VERIFY(app.find("updateButton"));
        // Finding the button shows that it exists, not that the dialog is fully drawn, hence the
        // pause before the picture is taken.
        QTest::qWait(400);
        QVERIFY(app.window().grabWindow().save(folder + "/update-dialog.png"));
    }
};

// Unlike the catalogue tests, these open windows and send keys, so they need the main with a GUI.
VELMOR_TEST_MAIN(TestUpdateService)
#include "test_update_service.moc"
