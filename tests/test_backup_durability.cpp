#include "await.h"
#include "backup_fixture.h"
#include "backup_service.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

#include <cstdio>
#include <exception>
#include <unistd.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// A folder on a small disk of its own: a tmpfs of `size` mounted for as long as
// the object lives, where the test may mount one (as root).
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size)
    {
        m_mounted = ::geteuid() == 0
            && QProcess::execute(QStringLiteral("mount"),
                                 {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_folder.path()})
                == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }

    // Fills the disk with a file of its own until `room` bytes are left.
    void fillUntil(qint64 room) const
    {
        const qint64 free = QStorageInfo(path()).bytesAvailable();
        QFile filler(QDir(path()).filePath(QStringLiteral("plein")));
        QVERIFY(free > room && filler.open(QIODevice::WriteOnly));
        QVERIFY(filler.write(QByteArray(free - room, 'x')) == free - room);
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// ---- The child process killed in the middle of its work

constexpr int childQuotes = 300;

// Copies or restores again and again in `folder` until it is killed; says
// "ready" once the first round has started.
int runChild(const QString &mode, const QString &folder)
{
    AppDb::instance().init(folder);
    Settings::instance().load();
    BackupService service;
    const QString backupA = QDir(folder).filePath(QStringLiteral("a.db"));
    const QString backupB = QDir(folder).filePath(QStringLiteral("b.db"));
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        if (mode == QLatin1String("copy")) {
            test::await(service.saveCopy(QDir(BackupService::folder())
                                             .filePath(BackupService::automaticName(
                                                 QDate(2026, 1, 1).addDays(round % 30)))));
        } else {
            StagedBackup staged = test::await(service.stage(round % 2 ? backupA : backupB));
            test::await(service.restore(std::move(staged)));
        }
    }
}

} // namespace

// The store and its copies when the machine lets the program down: a disk
// that fills up under a copy, and the process killed in the middle of a copy
// or a restore, which leaves the store and every finished copy whole.
class TestBackupDurability : public BackupTestCase
{
    Q_OBJECT

private slots:
    void aFullDiskIsSaidSo_data()
    {
        QTest::addColumn<QString>("work");

        QTest::newRow("a copy saved on a stick that fills up") << "save";
        QTest::newRow("a backup staged beside a store on a full disk") << "stage";
    }

    void aFullDiskIsSaidSo()
    {
        QFETCH(QString, work);
        const QString big = backupOf(QStringLiteral("GROSSE"), 600);
        SmallDisk disk(QStringLiteral("2m"));
        if (!disk.isMounted())
            QSKIP("A small disk of its own needs mounting a tmpfs, as root.");
        constexpr qint64 room = 64 * 1024;
        QVERIFY(QFileInfo(big).size() > room);

        QString refused;
        QStringList left;
        if (work == "save") {
            AppDb::instance().initFile(big);
            disk.fillUntil(room);
            refused = test::await([&]() -> QCoro::Task<QString> {
                try {
                    co_await service()->saveCopy(QDir(disk.path()).filePath("copie.db"));
                    co_return QString();
                } catch (const std::exception &error) {
                    co_return QString::fromUtf8(error.what());
                }
            }());
            left = fileNames(disk.path());
            QCOMPARE(quoteNumbers().size(), 600);
        } else {
            AppDb::instance().init(disk.path());
            storeQuotes(QStringLiteral("PETITE"), 1);
            disk.fillUntil(room);
            refused = stageRefusal(big);
            left = stagedFiles(disk.path());
            QCOMPARE(quoteNumbers(), QStringList {"PETITE-1"});
        }
        AppDb::instance().init(store().folder());

        QCOMPARE(refused, QStringLiteral("Copie impossible : espace disque insuffisant."));
        QCOMPARE(left.filter(QRegularExpression("copie|restauration")), QStringList());
    }

    void killedInTheMiddleLeavesTheStoreWhole_data()
    {
        QTest::addColumn<QString>("mode");

        QTest::newRow("copy") << "copy";
        QTest::newRow("restore") << "restore";
    }

    void killedInTheMiddleLeavesTheStoreWhole()
    {
        QFETCH(QString, mode);
        QTemporaryDir child;
        const QString a = backupOf(QStringLiteral("A"), childQuotes);
        const QString b = backupOf(QStringLiteral("B"), childQuotes + 1);
        QFile::copy(a, child.filePath("a.db"));
        QFile::copy(b, child.filePath("b.db"));
        storeFileMadeBy(
            child.path(), [] { storeQuotes(QStringLiteral("A"), childQuotes); }, store().folder());

        for (int attempt = 0; attempt < 5; ++attempt) {
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child"), mode, child.path()});
            QVERIFY(process.waitForStarted());
            QVERIFY(process.waitForReadyRead(10'000));
            QTest::qSleep(int(QRandomGenerator::global()->bounded(20, 400)));
            process.kill(); // SIGKILL: nothing runs after it
            QVERIFY(process.waitForFinished());

            AppDb::instance().init(child.path());
            QCOMPARE(TempStore::scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QStringList numbers = quoteNumbers();
            QVERIFY2(numbers.size() == childQuotes || numbers.size() == childQuotes + 1,
                     qPrintable(QString::number(numbers.size())));
            QCOMPARE(numbers.first().left(1), QString(numbers.size() == childQuotes ? "A" : "B"));
            AppDb::instance().close();
            // Every copy that has its final name is whole.
            for (const QFileInfo &copy :
                 BackupService::automaticCopies(child.filePath("sauvegardes")))
                QCOMPARE(BackupService::inspect(copy.filePath()).quotes, childQuotes);
        }
        AppDb::instance().init(store().folder());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestBackupDurability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_backup_durability.moc"
