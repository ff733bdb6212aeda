#include "app_window.h"
#include "await.h"
#include "background_work.h"
#include "backup_service.h"
#include "clock.h"
#include "db.h"
#include "file_dialog.h"
#include "qml_ui.h"
#include "startup.h"
#include "store_choice.h"
#include "temp_store.h"
#include "test_main.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcorotask.h>
#include <qcorotimer.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

QUrl fixture(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral(VELMOR_FIXTURES_DIR "/shell/") + name);
}

// A file that SQLite accepts to open but is no database.
void writeGarbage(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("velmor.db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
}

// A file of `version` without its tables: at the first version its upgrade
// fails; above this program's, a newer program wrote it.
void writeTablelessFile(const QString &folder, int version)
{
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("velmor.db")));
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Devis"));
    painter.end();
    return bytes;
}

// The result of `task`, once the event loop has brought it to its end.
template<typename T> auto finish(QCoro::Task<T> &task)
{
    // Events run for at most 5 s first; await then takes whatever is left.
    static_cast<void>(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
    return test::await(task);
}

QCoro::Task<> pause(QList<QString> &trace, QString name)
{
    trace << name + QStringLiteral(" start");
    QTimer timer;
    timer.start(20);
    co_await timer;
    trace << name + QStringLiteral(" end");
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *home(AppWindow &app)
    {
        return app.findAs<QQuickItem>(QStringLiteral("home"));
    }

    static QQuickItem *currentPage(AppWindow &app)
    {
        return home(app)->property("currentPage").value<QQuickItem *>();
    }

    // The labels of the selected destinations in the navigation shown.
    static QStringList selectedLabels(AppWindow &app)
    {
        const QString prefix = home(app)->property("wide").toBool() ? QStringLiteral("railItem")
                                                                    : QStringLiteral("barItem");
        QStringList labels;
        for (QObject *object : descendants(app.root())) {
            auto *item = qobject_cast<QQuickItem *>(object);
            if (item && item->objectName().startsWith(prefix) && item->isVisible()
                && item->property("selected").toBool())
                labels << item->property("label").toString();
        }
        return labels;
    }

    // "rail" or "bottomBar", whichever is on screen (never both).
    static QString navigationShown(AppWindow &app)
    {
        const auto shown = [&](const QString &name) {
            for (QObject *object : descendants(app.root())) {
                auto *item = qobject_cast<QQuickItem *>(object);
                if (item && item->objectName() == name && item->isVisible())
                    return true;
            }
            return false;
        };
        const bool rail = shown(QStringLiteral("rail"));
        const bool bar = shown(QStringLiteral("bottomBar"));
        return rail == bar ? QString()
            : rail         ? QStringLiteral("rail")
                           : QStringLiteral("bottomBar");
    }

    static QQuickItem *stackOf(AppWindow &app)
    {
        return app.root()->property("stack").value<QQuickItem *>();
    }

    // Opens the fixture `name` through the Ui, as a screen opens a page or a
    // dialog, and waits for a page to have arrived. The caller deletes the
    // request.
    static UiRequest *openFixture(AppWindow &app, const QString &name)
    {
        auto *request = new UiRequest;
        request->m_url = fixture(name);
        emit app.ui()->openRequested(request);
        static_cast<void>(
            QTest::qWaitFor([&] { return !stackOf(app)->property("busy").toBool(); }));
        return request;
    }

    static void evaluate(QObject *scope, const QString &expression)
    {
        QQmlExpression(qmlContext(scope), scope, expression).evaluate();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsOnTheShellInFrench()
    {
        AppWindow app;
        QVERIFY(app.application());
        QVERIFY(!app.application()->failedToStart());
        QVERIFY(home(app));
        QCOMPARE(home(app)->property("currentIndex").toInt(), 0);
        QCOMPARE(selectedLabels(app), QStringList {QStringLiteral("Devis")});
        QCOMPARE(QLocale().language(), QLocale::French);
        // The toolkit's own texts come from its French translation.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Annuler"));
        QCOMPARE(app.window().color(), QColor(0xF5, 0xF7, 0xFA));
    }

    void backgroundWorkStartsWithTheFirstFrame()
    {
        AppWindow app;
        BackgroundWork *work = app.application()->backgroundWork();
        QVERIFY(work);
        QVERIFY(!work->isStarted());
        QVERIFY(app.showAndWaitForFrame());
        QTRY_VERIFY(work->isStarted());
        QTRY_VERIFY(work->isFinished());
    }

    void startupFailureShowsTheErrorWindow_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("trail");
        QTest::newRow("folder cannot be made") << 0 << "Impossible de créer le dossier"
                                               << "Étape 1 sur 3 : ouverture de la base de données";
        QTest::newRow("not a database") << 1 << "file is not a database"
                                        << "Étape 1 sur 3 : ouverture de la base de données";
        QTest::newRow("upgrade fails") << 2 << "no such table: quotes"
                                       << "Instruction : ALTER TABLE quotes ADD COLUMN";
        QTest::newRow("a newer program's file")
            << 3
            << "Cette base a été enregistrée par une version plus récente du programme (schéma 4, "
               "celle-ci connaît le 3)"
            << "Étape 1 sur 3 : ouverture de la base de données";
    }

    void startupFailureShowsTheErrorWindow()
    {
        QFETCH(int, fixture);
        QFETCH(QString, error);
        QFETCH(QString, trail);
        QTemporaryDir folder;
        QString dataFolder = folder.path();
        if (fixture == 0) {
            QFile blocker(folder.filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            dataFolder = folder.filePath(QStringLiteral("file/data"));
        } else if (fixture == 1) {
            writeGarbage(dataFolder);
        } else {
            writeTablelessFile(dataFolder, fixture == 2 ? 1 : 4);
        }

        AppWindow app({1280, 720}, dataFolder);
        QVERIFY(app.application());
        QVERIFY(app.application()->failedToStart());
        QVERIFY(!home(app));
        QVERIFY(!app.application()->backgroundWork());
        auto *errorText = app.findAs<QQuickItem>(QStringLiteral("errorText"));
        auto *trailText = app.findAs<QQuickItem>(QStringLiteral("trailText"));
        QVERIFY(errorText && trailText);
        QVERIFY2(errorText->property("text").toString().contains(error),
                 qPrintable(errorText->property("text").toString()));
        QVERIFY2(trailText->property("text").toString().contains(trail),
                 qPrintable(trailText->property("text").toString()));
        QCOMPARE(errorText->property("selectByMouse").toBool(), true);
        QCOMPARE(errorText->property("color").value<QColor>(), QColor(0xD3, 0x2F, 0x2F));
    }

    // A server that does not answer at start: the error says what failed, and
    // the file of this computer opens instead when the person asks.
    void aServerThatDoesNotAnswerOffersTheLocalFile()
    {
        qputenv(StoreChoice::environmentVariable,
                "postgresql://marie:secret@127.0.0.1:1/velmor?sslmode=disable");
        const auto unset = qScopeGuard([] { qunsetenv(StoreChoice::environmentVariable); });
        AppWindow app;
        QVERIFY(app.application()->failedToStart());
        auto *trail = app.findAs<QQuickItem>(QStringLiteral("trailText"));
        QVERIFY(trail);
        QVERIFY2(trail->property("text").toString().contains(
                     QStringLiteral("ouverture de la base de données sur le serveur "
                                    "marie@127.0.0.1:1/velmor")),
                 qPrintable(trail->property("text").toString()));
        QVERIFY(!trail->property("text").toString().contains(QStringLiteral("secret")));
        QVERIFY(app.showAndWaitForFrame());
        app.shootIfAsked(QStringLiteral("server-unreachable"));
        auto *localFile = app.findAs<QQuickItem>(QStringLiteral("localFileButton"));
        QVERIFY(localFile && localFile->isVisible());
        QTest::mouseClick(&app.window(), Qt::LeftButton, {}, centreOf(localFile));
        QTRY_VERIFY(home(app));
        QVERIFY(!app.application()->failedToStart());
        QVERIFY(!AppDb::instance().address().isServer());
    }

    // No keychain keeps the server's password: it is asked, a wrong one is
    // asked again with the server's reason, the right one opens the shell.
    void theServersPasswordIsAskedAtStart()
    {
        const std::optional<StoreAddress> server = emptiedServerStore();
        if (!server)
            QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).");
        QTemporaryDir folder;
        StoreChoice choice;
        choice.engine = StoreEngine::postgresql;
        choice.server = server->server;
        choice.save(folder.path());
        AppWindow app({1280, 720}, folder.path());
        QVERIFY(app.showAndWaitForFrame());
        QVERIFY(!home(app));
        const auto typeInto = [&](const QString &password) {
            auto *field = app.findAs<QQuickItem>(QStringLiteral("passwordField"));
            QVERIFY(field);
            field->forceActiveFocus();
            app.type(password);
            app.press(Qt::Key_Return);
        };
        typeInto(QStringLiteral("wrong"));
        QTRY_VERIFY(app.findAs<QQuickItem>(QStringLiteral("connectionError"))
                    && app.findAs<QQuickItem>(QStringLiteral("connectionError"))->isVisible());
        app.shootIfAsked(QStringLiteral("server-password"));
        typeInto(server->server.password);
        QTRY_VERIFY(home(app));
        QVERIFY(AppDb::instance().address().isServer());
        // Only the choice is kept on the workstation, never the password.
        QFile kept(QDir(folder.path()).filePath(QStringLiteral("poste.ini")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!kept.readAll().contains(server->server.password.toUtf8()));
    }

    void runStartupStepsStopsAtTheFirstFailure()
    {
        QStringList ran;
        const auto failure = runStartupSteps({
            {QStringLiteral("un"), [&] { ran << "un"; }},
            {QStringLiteral("deux"), [&] { throw std::runtime_error("panne"); }},
            {QStringLiteral("trois"), [&] { ran << "trois"; }},
        });
        QVERIFY(failure);
        QCOMPARE(ran, QStringList {"un"});
        QCOMPARE(failure->error, QStringLiteral("panne"));
        QCOMPARE(failure->trail, QStringLiteral("Étape 2 sur 3 : deux"));
        QVERIFY(!runStartupSteps({{QStringLiteral("un"), [] {}}}));
    }

    void navigationFollowsTheWidthAndKeepsTheSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("bar to rail") << 839 << 840;
        QTest::newRow("rail to bar") << 840 << 839;
    }

    void navigationFollowsTheWidthAndKeepsTheSelection()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        AppWindow app({from, 720});
        QCOMPARE(home(app)->property("wide").toBool(), from >= 840);
        QCOMPARE(navigationShown(app),
                 from >= 840 ? QStringLiteral("rail") : QStringLiteral("bottomBar"));

        auto *clients = app.findAs<QQuickItem>(
            (from >= 840 ? QStringLiteral("railItem") : QStringLiteral("barItem"))
            + QStringLiteral("4"));
        QVERIFY(clients);
        QVERIFY(QMetaObject::invokeMethod(clients, "clicked"));
        QCOMPARE(selectedLabels(app), QStringList {QStringLiteral("Clients")});

        app.window().resize(to, 720);
        QTRY_COMPARE(home(app)->property("wide").toBool(), to >= 840);
        QCOMPARE(navigationShown(app),
                 to >= 840 ? QStringLiteral("rail") : QStringLiteral("bottomBar"));
        QCOMPARE(home(app)->property("currentIndex").toInt(), 4);
        QCOMPARE(selectedLabels(app), QStringList {QStringLiteral("Clients")});
    }

    void bottomBarLabelsTheSelectedDestinationOnly()
    {
        AppWindow app({600, 900});
        for (int i = 0; i < 7; ++i) {
            auto *label = qobject_cast<QQuickItem *>(findDescendant(
                app.find(QStringLiteral("barItem") + QString::number(i)), QStringLiteral("label")));
            QVERIFY(label);
            QCOMPARE(label->isVisible(), i == 0);
        }
    }

    // Down to the narrowest windows, whichever destination is selected, its
    // label and every icon's pill fit inside their own item and the items
    // inside the bar, side by side.
    void bottomBarFitsNarrowWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("480") << 480;
        QTest::newRow("600") << 600;
    }

    void bottomBarFitsNarrowWindows()
    {
        QFETCH(int, width);
        AppWindow app({width, 800});
        QVERIFY(app.showAndWaitForFrame());
        auto *bar = app.findAs<QQuickItem>(QStringLiteral("bottomBar"));
        QVERIFY(bar);
        const int count = home(app)->property("destinations").toList().size();
        QCOMPARE(count, 7);
        for (int selected = 0; selected < count; ++selected) {
            home(app)->setProperty("currentIndex", selected);
            QTest::qWait(0);
            qreal right = 0;
            for (int i = 0; i < count; ++i) {
                auto *item = app.findAs<QQuickItem>(QStringLiteral("barItem") + QString::number(i));
                QVERIFY(item);
                const QRectF box = item->mapRectToItem(bar, item->boundingRect());
                QVERIFY2(box.left() >= right - 0.5 && box.right() <= bar->width() + 0.5,
                         qPrintable(QStringLiteral("item %1 at %2..%3")
                                        .arg(i)
                                        .arg(box.left())
                                        .arg(box.right())));
                right = box.right();
                for (const char *part : {"pill", "label"}) {
                    auto *shown = qobject_cast<QQuickItem *>(findDescendant(item, part));
                    QVERIFY(shown);
                    if (!shown->isVisible())
                        continue;
                    const QRectF inside = shown->mapRectToItem(item, shown->boundingRect());
                    QVERIFY2(inside.left() >= -0.5 && inside.right() <= item->width() + 0.5,
                             qPrintable(QStringLiteral("%1 of item %2 (%3 selected): %4..%5 in %6")
                                            .arg(part)
                                            .arg(i)
                                            .arg(selected)
                                            .arg(inside.left())
                                            .arg(inside.right())
                                            .arg(item->width())));
                }
            }
        }
    }

    void eachPageIsCreatedAfresh()
    {
        AppWindow app;
        QPointer<QQuickItem> first = currentPage(app);
        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 1)));
        QVERIFY(currentPage(app) != first);
        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 0)));
        QTRY_VERIFY(!first);
        QVERIFY(currentPage(app));
    }

    void settingsCallbackKeepsParametres()
    {
        AppWindow app;
        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 6)));
        QPointer<QQuickItem> settings = currentPage(app);
        QCOMPARE(selectedLabels(app), QStringList {QStringLiteral("Paramètres")});

        QVERIFY(QMetaObject::invokeMethod(home(app), "redraw"));
        QCOMPARE(home(app)->property("currentIndex").toInt(), 6);
        QTRY_COMPARE(selectedLabels(app), QStringList {QStringLiteral("Paramètres")});
        // The page itself stays, with what the person was doing on it.
        QCOMPARE(currentPage(app), settings.data());
    }

    void indexOutsideTheTableShowsSettings()
    {
        AppWindow app;
        home(app)->setProperty("currentIndex", 9);
        QCOMPARE(selectedLabels(app), QStringList {QStringLiteral("Paramètres")});
    }

    void backgroundStepsRunOnceInOrder()
    {
        QList<QString> trace;
        BackgroundWork work({[&] { return pause(trace, "catalogue"); },
                             [&] { return pause(trace, "mise à jour"); }});
        work.start();
        work.start();
        QTRY_VERIFY(work.isFinished());
        QCOMPARE(trace,
                 (QList<QString> {"catalogue start", "catalogue end", "mise à jour start",
                                  "mise à jour end"}));
    }

    void twoToastsInARowShowTheSecondAtOnce()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        app.ui()->toast(QStringLiteral("Premier"));
        app.ui()->toast(QStringLiteral("Second"));
        QObject *toast = app.find(QStringLiteral("toast"));
        QCOMPARE(toast->property("text").toString(), QStringLiteral("Second"));
        QVERIFY(toast->property("visible").toBool());
    }

    // A copy started on the settings page and finished once the person has
    // gone to another page is still told.
    void backupOutcomeIsToldWhicheverPageIsShown()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        // The daily copy first, which has the turn meanwhile.
        QTRY_VERIFY(app.application()->backgroundWork()->isFinished());
        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 6)));
        QPointer<QQuickItem> settings = currentPage(app);
        QVERIFY(QMetaObject::invokeMethod(app.find(QStringLiteral("saveBackupButton")), "clicked"));
        QTRY_VERIFY(shownFileDialog());

        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 0)));
        QTRY_VERIFY(!settings);
        QTemporaryDir stick;
        shownFileDialog()->setDirectory(stick.path());
        static_cast<QDialog *>(shownFileDialog())->accept();

        QObject *toast = app.find(QStringLiteral("toast"));
        QTRY_COMPARE(toast->property("text").toString(), QStringLiteral("Sauvegarde enregistrée."));
        QVERIFY(toast->property("visible").toBool());
        QCOMPARE(QDir(stick.path()).entryList(QDir::Files),
                 QStringList {BackupService::suggestedName(Clock::now().date())});
    }

    void confirmThroughTheShell_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answer");
        QTest::newRow("ok") << "okButton" << true;
        QTest::newRow("Annuler") << "cancelButton" << false;
        QTest::newRow("click outside") << "" << false;
    }

    void confirmThroughTheShell()
    {
        QFETCH(QString, button);
        QFETCH(bool, answer);
        AppWindow app;
        app.showAndWaitForFrame();
        QCoro::Task<bool> asked = app.ui()->confirm(QStringLiteral("Supprimer ce devis ?"),
                                                    QStringLiteral("Convertir"));
        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 1);
        QObject *dialog = app.openPopups("QQuickDialog").constFirst();
        QCOMPARE(dialog->property("message").toString(), QStringLiteral("Supprimer ce devis ?"));
        auto *ok = findDescendant(dialog, QStringLiteral("okButton"));
        QCOMPARE(ok->property("text").toString(), QStringLiteral("Convertir"));
        if (button.isEmpty())
            QTest::mouseClick(&app.window(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QVERIFY(QMetaObject::invokeMethod(findDescendant(dialog, button), "clicked"));
        QCOMPARE(finish(asked), answer);
        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 0);
    }

    // The program closed with a question on screen goes without an error.
    void closingWithAQuestionOpenIsQuiet()
    {
        auto app = std::make_unique<AppWindow>();
        app->showAndWaitForFrame();
        QCoro::Task<bool> asked
            = app->ui()->confirm(QStringLiteral("Supprimer ?"), QStringLiteral("Supprimer"));
        auto *request = new UiRequest(app->ui());
        request->m_url = fixture(QStringLiteral("ValueDialog.qml"));
        emit app->ui()->openRequested(request);
        QTRY_COMPARE(app->openPopups("QQuickDialog").size(), 2);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".+")));
        app.reset();
    }

    // Closing destroys the shell without laying out any of its items while
    // it goes, whatever the stack holds: once the shell's own destruction has
    // begun, no item under it changes size (its pages went first, whole).
    void closingLaysNothingOut_data()
    {
        QTest::addColumn<int>("pushed");
        QTest::addColumn<bool>("popping");
        QTest::newRow("the shell alone") << 0 << false;
        QTest::newRow("pages pushed") << 2 << false;
        QTest::newRow("a page on its way out") << 2 << true;
    }
    void closingLaysNothingOut()
    {
        QFETCH(int, pushed);
        QFETCH(bool, popping);
        auto app = std::make_unique<AppWindow>();
        QVERIFY(app->showAndWaitForFrame());
        std::vector<std::unique_ptr<UiRequest>> requests;
        for (int page = 0; page < pushed; ++page)
            requests.emplace_back(openFixture(*app, QStringLiteral("ValuePage.qml")));
        if (popping) {
            evaluate(stackOf(*app), QStringLiteral("pop()"));
            QVERIFY(stackOf(*app)->property("busy").toBool());
        }
        bool shellGoing = false;
        QStringList resized;
        QList<QMetaObject::Connection> watches;
        watches << connect(app->root(), &QObject::destroyed, [&shellGoing] { shellGoing = true; });
        for (QObject *object : descendants(app->root())) {
            auto *item = qobject_cast<QQuickItem *>(object);
            if (!item)
                continue;
            const QString name = QString::fromUtf8(item->metaObject()->className());
            const auto note = [&shellGoing, &resized, name] {
                if (shellGoing)
                    resized << name;
            };
            watches << connect(item, &QQuickItem::widthChanged, note)
                    << connect(item, &QQuickItem::heightChanged, note);
        }
        app.reset();
        for (const QMetaObject::Connection &watch : std::as_const(watches))
            disconnect(watch);
        QCOMPARE(resized, QStringList());
    }

    void chooseThroughTheShell()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        QCoro::Task<std::optional<int>> chosen
            = app.ui()->choose({{QStringLiteral("Devis"), QStringLiteral("description")},
                                {QStringLiteral("Facture proforma"), QString()}},
                               QStringLiteral("Envoyer"));
        QTRY_COMPARE(app.openPopups("QQuickPopup").size(), 1);
        QObject *sheet = app.openPopups().constFirst();
        QCOMPARE(sheet->property("title").toString(), QStringLiteral("Envoyer"));
        QVERIFY(QMetaObject::invokeMethod(sheet, "close"));
        QCOMPARE(finish(chosen), std::nullopt);

        chosen = app.ui()->choose({{QStringLiteral("Un"), {}}, {QStringLiteral("Deux"), {}}}, {});
        QTRY_COMPARE(app.openPopups().size(), 1);
        sheet = app.openPopups().constFirst();
        QQuickItem *second = nullptr;
        for (QObject *row : descendants(sheet)) {
            if (row->inherits("QQuickItemDelegate")
                && row->property("text") == QStringLiteral("Deux"))
                second = qobject_cast<QQuickItem *>(row);
        }
        QVERIFY(second);
        QVERIFY(QMetaObject::invokeMethod(second, "clicked"));
        QCOMPARE(finish(chosen), std::optional<int>(1));
    }

    void openedPageResolvesWithItsValue()
    {
        AppWindow app;
        auto *stack = app.root()->property("stack").value<QQuickItem *>();
        auto *request = new UiRequest;
        request->m_url = fixture(QStringLiteral("ValuePage.qml"));
        request->m_properties = {{QStringLiteral("greeting"), QStringLiteral("Bonjour")}};
        emit app.ui()->openRequested(request);
        QCOMPARE(stack->property("depth").toInt(), 2);
        auto *page = app.findAs<QQuickItem>(QStringLiteral("valuePage"));
        QCOMPARE(page->property("greeting").toString(), QStringLiteral("Bonjour"));

        QVERIFY(QMetaObject::invokeMethod(page, "done", Q_ARG(QVariant, 42)));
        QVERIFY(request->isAnswered());
        QCOMPARE(request->result().toInt(), 42);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        delete request;
    }

    void poppedPageIsDismissed()
    {
        AppWindow app;
        auto *stack = app.root()->property("stack").value<QQuickItem *>();
        auto *request = new UiRequest;
        request->m_url = fixture(QStringLiteral("ValuePage.qml"));
        emit app.ui()->openRequested(request);
        QPointer<QObject> page = app.find(QStringLiteral("valuePage"));
        evaluate(stack, QStringLiteral("pop()"));
        QTRY_VERIFY(request->isAnswered());
        QVERIFY(!request->result().isValid());
        QTRY_VERIFY(!page);
        delete request;
    }

    void openedDialogResolves_data()
    {
        QTest::addColumn<bool>("withValue");
        QTest::newRow("done with a value") << true;
        QTest::newRow("closed") << false;
    }

    void openedDialogResolves()
    {
        QFETCH(bool, withValue);
        AppWindow app;
        app.showAndWaitForFrame();
        auto *request = new UiRequest;
        request->m_url = fixture(QStringLiteral("ValueDialog.qml"));
        emit app.ui()->openRequested(request);
        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 1);
        QObject *dialog = app.openPopups("QQuickDialog").constFirst();
        if (withValue)
            QVERIFY(
                QMetaObject::invokeMethod(dialog, "done", Q_ARG(QVariant, QStringLiteral("oui"))));
        else
            QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
        QTRY_VERIFY(request->isAnswered());
        QCOMPARE(request->result(), withValue ? QVariant(QStringLiteral("oui")) : QVariant());
        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 0);
        delete request;
    }

    void previewShowsTheDocumentUntilLeft()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        QCoro::Task<> shown = app.ui()->preview(QStringLiteral("Devis DEV-2025-0007"), onePagePdf(),
                                                QStringLiteral("Devis_DEV-2025-0007.pdf"));
        auto *stack = app.root()->property("stack").value<QQuickItem *>();
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        QCOMPARE(page->property("title").toString(), QStringLiteral("Devis DEV-2025-0007"));
        QCOMPARE(page->property("fileName").toString(), QStringLiteral("Devis_DEV-2025-0007.pdf"));
        QTRY_COMPARE(findDescendant(page, QStringLiteral("pages"))->property("count").toInt(), 1);
        QVERIFY(!shown.isReady());
        QVERIFY(QMetaObject::invokeMethod(page, "done", Q_ARG(QVariant, QVariant())));
        finish(shown);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }

    // Every key that goes back closes a pushed page that has no back hook of
    // its own, the document preview among them.
    void backKeysClosePushedPages_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Back") << int(Qt::Key_Back) << int(Qt::NoModifier);
    }

    void backKeysClosePushedPages()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppWindow app;
        app.showAndWaitForFrame();
        QCoro::Task<> shown = app.ui()->preview(QStringLiteral("Devis DEV-2025-0007"), onePagePdf(),
                                                QStringLiteral("Devis_DEV-2025-0007.pdf"));
        auto *stack = app.root()->property("stack").value<QQuickItem *>();
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QTest::keyClick(&app.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        finish(shown);
        QVERIFY(shown.isReady());
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }

    // A page with a back hook decides: the keys and the shell only ask it.
    void backHookDecidesWhetherThePageCloses()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        QQuickItem *stack = stackOf(app);
        UiRequest *request = openFixture(app, QStringLiteral("HookPage.qml"));
        auto *page = app.findAs<QQuickItem>(QStringLiteral("hookPage"));

        QTest::keyClick(&app.window(), Qt::Key_Escape);
        QTest::keyClick(&app.window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(page->property("asked").toInt(), 2);
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(!request->isAnswered());

        page->setProperty("mayLeave", true);
        QTest::keyClick(&app.window(), Qt::Key_Escape);
        QVERIFY(request->isAnswered());
        QCOMPARE(request->result().toString(), QStringLiteral("parti"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        delete request;
    }

    // Escape closes the dialog over a page, not the page under it.
    void escapeClosesTheDialogFirst()
    {
        AppWindow app;
        app.showAndWaitForFrame();
        QQuickItem *stack = stackOf(app);
        UiRequest *page = openFixture(app, QStringLiteral("ValuePage.qml"));
        UiRequest *dialog = openFixture(app, QStringLiteral("ValueDialog.qml"));
        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 1);
        QTRY_VERIFY(app.openPopups("QQuickDialog").constFirst()->property("opened").toBool());

        QTest::keyClick(&app.window(), Qt::Key_Escape);
        QTRY_VERIFY(dialog->isAnswered());
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(!page->isAnswered());

        QTRY_COMPARE(app.openPopups("QQuickDialog").size(), 0);
        QTest::keyClick(&app.window(), Qt::Key_Escape);
        QTRY_VERIFY(page->isAnswered());
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        delete dialog;
        delete page;
    }

    // Choosing another destination asks the page shown through its back hook.
    void destinationChangeAsksThePage()
    {
        AppWindow app;
        evaluate(home(app),
                 QStringLiteral("destinations = [Object.assign({}, destinations[0], { page: "
                                "Qt.createComponent('%1') }), destinations[1]]")
                     .arg(fixture(QStringLiteral("HookPage.qml")).toString()));
        QQuickItem *page = currentPage(app);
        QCOMPARE(page->objectName(), QStringLiteral("hookPage"));

        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 1)));
        QCOMPARE(page->property("asked").toInt(), 1);
        QCOMPARE(home(app)->property("currentIndex").toInt(), 0);

        page->setProperty("mayLeave", true);
        QVERIFY(QMetaObject::invokeMethod(home(app), "select", Q_ARG(QVariant, 1)));
        QCOMPARE(home(app)->property("currentIndex").toInt(), 1);
    }

    void openRefusesAnUnknownComponent()
    {
        AppWindow app;
        bool refused = false;
        const auto open = [&]() -> QCoro::Task<> {
            try {
                co_await app.ui()->open(QStringLiteral("NoSuchScreen"), {});
            } catch (const std::invalid_argument &) {
                refused = true;
            }
        };
        test::await(open());
        QVERIFY(refused);
    }
};

VELMOR_TEST_MAIN(TestShell)
#include "test_shell.moc"
