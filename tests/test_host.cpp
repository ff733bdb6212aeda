#include "config.h"
#include "main_window.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The host program and its library, as the build lays them out.
QString buildHost()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmor"));
}

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

// The program's folder under the per-user data folder: the company and the
// product of the version block.
const QString dataFolder
    = QString::fromUtf8(velmor::config::companyName) + QStringLiteral("/velmor");

// Runs `program` offscreen, with its data under `home` and the benchmark's
// "close after the first frame" switch.
Run runHost(const QString &program, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("VELMOR_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--ignoré"), QStringLiteral("é")});
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A copy of the host in `folder`, with `library` as its data/ library (none
// when empty).
QString hostCopy(const QString &folder, const QByteArray &library)
{
    const QString program = QDir(folder).filePath(QStringLiteral("velmor"));
    QFile::copy(buildHost(), program);
    if (!library.isEmpty()) {
        QDir(folder).mkpath(QStringLiteral("data"));
        QFile file(QDir(folder).filePath(QStringLiteral("data/libvelmor_app.so")));
        file.open(QIODevice::WriteOnly);
        file.write(library);
    }
    return program;
}

} // namespace

class TestHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(buildHost()), "build the velmor target first"); }

    void normalStartAndCloseEndWithZero()
    {
        QTemporaryDir home;
        const Run run = runHost(buildHost(), home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, QByteArray("first frame\n"));
        // The data file lands in the per-user data folder of the program.
        QVERIFY(QFile::exists(QDir(home.filePath(dataFolder)).filePath("velmor.db")));
    }

    void startupErrorWindowAlsoClosesWithZero()
    {
        QTemporaryDir home;
        QDir(home.path()).mkpath(dataFolder);
        QFile garbage(QDir(home.filePath(dataFolder)).filePath("velmor.db"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        const Run run = runHost(buildHost(), home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("first frame\n"));
    }

    void missingOrBrokenLibraryEndsWithOne_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("ceci n'est pas une bibliothèque");
    }

    void missingOrBrokenLibraryEndsWithOne()
    {
        QFETCH(QByteArray, library);
        QTemporaryDir folder;
        const Run run = runHost(hostCopy(folder.path(), library), folder.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Failed to create view controller.\n"), run.err.constData());
        // No window was ever drawn.
        QCOMPARE(run.out, QByteArray());
    }

    // The offscreen platform draws a frame around the window, as Windows does:
    // the frame, not the client area, is at (10, 10) with 1280 × 720.
    void mainWindowFrameTitleAndIcon()
    {
        QQuickWindow window;
        velmor::host::prepareMainWindow(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.frameMargins().isNull());
        QCOMPARE(window.frameGeometry(), QRect(10, 10, 1280, 720));
        QCOMPARE(window.title(), QStringLiteral("Velmor Devis"));
        // Every size of the icon file, for the title bar and the task bar.
        QCOMPARE(window.icon().availableSizes(),
                 (QList<QSize> {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {256, 256}}));
    }
};

VELMOR_TEST_MAIN(TestHost)
#include "test_host.moc"
