/*
 * Gives backup tests a current store, a backup service and a folder outside the store, and makes
 * the backup files they restore. The store and the settings are single shared instances, so
 * building a backup means pointing them at another folder, filling it, closing it and coming back
 * to the test's own store. init() must run before the helpers that use the members, and cleanup()
 * drops everything in reverse order.
 */
#include "backup_fixture.h"

#include "await.h"
#include "backup_service.h"
#include "clock.h"
#include "fake_ui.h"
#include "settings.h"
#include "site_db.h"

#include <QDir>
#include <QTest>
#include <qcorotask.h>

#include <exception>

namespace velmor::test {

namespace {

void storeClient(const QString &name)
{
    Client client;
    client.name = name;
    AppDb::instance().saveClient(client);
}

void storeSite(const QString &name)
{
    Site site;
    site.name = name;
    SiteDb::instance().saveSite(site);
}

} // namespace

BackupTestCase::BackupTestCase() = default;

BackupTestCase::~BackupTestCase() = default;

void BackupTestCase::storeQuotes(const QString &prefix, int count, int lines)
{
    // One transaction around all the rows, rather than one for each quote, keeps large counts
    // quick.
    AppDb::instance().transaction([&] {
        for (int i = 0; i < count; ++i) {
            Quote quote;
            quote.number = QStringLiteral("%1-%2").arg(prefix).arg(i + 1);
            quote.clientName = QStringLiteral("Client %1").arg(i + 1);
            for (int l = 0; l < lines; ++l) {
                QuoteItem item;
                item.designation = QStringLiteral("Article %1").arg(l + 1);
                item.qty = l + 1;
                item.unitPrice = 10;
                quote.items << item;
            }
            // saveQuote is a transaction of its own; these rows go in this one.
            const qint64 id
                = AppDb::instance().insert(QStringLiteral("quotes"),
                                           {{QStringLiteral("number"), quote.number},
                                            {QStringLiteral("client_name"), quote.clientName}});
            for (const QuoteItem &item : std::as_const(quote.items))
                AppDb::instance().insert(QStringLiteral("quote_items"),
                                         {{QStringLiteral("quote_id"), id},
                                          {QStringLiteral("designation"), item.designation},
                                          {QStringLiteral("qty"), item.qty},
                                          {QStringLiteral("unit_price"), item.unitPrice}});
        }
    });
}

QStringList BackupTestCase::quoteNumbers()
{
    // Ordered by id, so the numbers come back in the order they were stored.
    QStringList numbers;
    for (const ColumnMap &row :
         AppDb::instance().query(QStringLiteral("SELECT number FROM quotes ORDER BY id")))
        numbers << row.value(QStringLiteral("number")).toString();
    return numbers;
}

QString BackupTestCase::storeFileMadeBy(const QString &folder, const std::function<void()> &work,
                                        const QString &reopen)
{
    AppDb::instance().init(folder);
    Settings::instance().load();
    work();
    // Closed before the path is handed out, so that the caller can copy a file no longer in use.
    // With `reopen` empty, the shared store stays closed.
    AppDb::instance().close();
    if (!reopen.isEmpty()) {
        AppDb::instance().init(reopen);
        Settings::instance().load();
    }
    return QDir(folder).filePath(QStringLiteral("velmor.db"));
}

QStringList BackupTestCase::quoteNumbersOf(const QString &path, const QString &reopen)
{
    return readStoreFile(path, reopen, quoteNumbers);
}

void BackupTestCase::writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void BackupTestCase::setModified(const QString &path, const QDateTime &modified)
{
    // ReadWrite keeps the content, which WriteOnly would truncate; setFileTime needs the file
    // open.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList BackupTestCase::fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList BackupTestCase::stagedFiles(const QString &folder)
{
    return fileNames(folder).filter(QStringLiteral("restauration"));
}

QString BackupTestCase::outsideFolder() const
{
    return m_outside->path();
}

QString BackupTestCase::outside(const QString &name) const
{
    return m_outside->filePath(name);
}

QString BackupTestCase::backupOf(const QString &prefix, int quotes)
{
    // This folder vanishes on return, so the finished file is copied to the outside folder first.
    QTemporaryDir other;
    const QString file = storeFileMadeBy(
        other.path(),
        [&] {
            storeQuotes(prefix, quotes);
            storeClient(QStringLiteral("Client de la sauvegarde"));
            storeSite(QStringLiteral("Chantier de la sauvegarde"));
            Settings::instance().set(QStringLiteral("company_name"), prefix);
        },
        m_store->folder());
    // QFile::copy does not overwrite, so use each prefix for one backup per test.
    const QString backup = outside(prefix + QStringLiteral(".db"));
    QFile::copy(file, backup);
    return backup;
}

QString BackupTestCase::stageRefusal(const QString &file)
{
    // The exception is caught inside the coroutine, because await() would fail the test on it.
    // Here a refusal is the expected result: its text is returned, and an empty string means that
    // the file was accepted.
    return test::await([&]() -> QCoro::Task<QString> {
        try {
            co_await m_service->stage(file);
            co_return QString();
        } catch (const std::exception &error) {
            co_return QString::fromUtf8(error.what());
        }
    }());
}

void BackupTestCase::restoreFrom(const QString &file)
{
    // The staged backup has a single owner, and restore() takes it over.
    StagedBackup staged = test::await(m_service->stage(file));
    test::await(m_service->restore(std::move(staged)));
}

void BackupTestCase::init()
{
    // The clock is pinned first, so that the store and the service are created at the pinned time.
    Clock::setNowForTesting(pinnedNow);
    m_store = std::make_unique<TempStore>();
    m_service = std::make_unique<BackupService>();
    m_ui = std::make_unique<FakeUi>();
    m_outside = std::make_unique<QTemporaryDir>();
    // Needs the store opened above. These two quotes are the current data, which a test can tell
    // from a backup's by their prefix.
    storeQuotes(QStringLiteral("ACTUEL"), 2);
}

void BackupTestCase::cleanup()
{
    // The service goes before the store it was created on.
    m_outside.reset();
    m_ui.reset();
    m_service.reset();
    m_store.reset();
    Clock::setNowForTesting(std::nullopt);
}

} // namespace velmor::test
