/*
 * Checks the conversion of sites, reports, tasks and expenses to and from column maps, and the
 * rule that decides when a site or task is late. Texts, amounts and dates are read leniently,
 * while an id or count of the wrong kind throws ColumnMapError. The round trips write a filled
 * object, compare its columns and read it back as an equal one. The lateness tests share one table
 * and move the clock to the time of each row; the other tests rely on the fixed time set before
 * each run.
 */
#include "clock.h"
#include "format.h"
#include "models_site.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velmor;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 30, 15, 250));
// End dates are stored as midnight at the start of the last day, so the whole of that day still
// has to count as on time.
const QDateTime kEnd(QDate(2026, 3, 5), QTime(0, 0));

} // namespace

class TestModelsSite : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so a time set by a lateness row does not reach the next one.
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void siteReadsLeniently();
    void siteWritesNullDates();
    void siteRoundTrip();
    void idsMustBeIntegers_data();
    void idsMustBeIntegers();
    void reportPhotos_data();
    void reportPhotos();
    void reportReadDefaults();
    void reportRoundTrip();
    void taskDone_data();
    void taskDone();
    void expenseReadDefaults();
    void expenseRoundTrip();
    void siteLate_data();
    void siteLate();
    void taskLate_data();
    void taskLate();
    void labels();

private:
    // Kept out of the slots because QTest would take a slot with this suffix for the table of a
    // test named lateness.
    void lateness_data();
};

void TestModelsSite::siteReadsLeniently()
{
    // Each column tries one leniency: a number as name becomes text, an unknown status becomes
    // planned, and a budget given as text becomes 0 instead of 1000. An empty end date means none.
    const Site site = Site::fromMap({{"id", qlonglong(4)},
                                     {"name", 12},
                                     {"status", "archived"},
                                     {"budget", "1000"},
                                     {"start_date", "2026-03-01T08:00:00.000"},
                                     {"end_date", ""},
                                     {"quote_id", QVariant()},
                                     {"spent", qlonglong(250)},
                                     {"tasks_done", qlonglong(1)},
                                     {"tasks_total", qlonglong(3)}});
    QCOMPARE(site.id, std::optional<qint64>(4));
    QCOMPARE(site.name, QStringLiteral("12"));
    QCOMPARE(site.status, SiteStatus::planned);
    QCOMPARE(site.budget, 0.0);
    QCOMPARE(site.startDate, std::optional(QDateTime(QDate(2026, 3, 1), QTime(8, 0))));
    QVERIFY(!site.endDate);
    QVERIFY(!site.quoteId);
    QCOMPARE(site.currency, QStringLiteral("USD"));
    QCOMPARE(site.spent, 250.0);
    QCOMPARE(site.tasksDone, 1);
    QCOMPARE(site.tasksTotal, 3);

    // An unreadable end date also gives none. It must not become the current time, as that would
    // give the site a deadline nobody set.
    const Site other = Site::fromMap({{"end_date", "fin mars"}, {"budget", qlonglong(1000)}});
    QVERIFY(!other.endDate);
    QCOMPARE(other.budget, 1000.0);
    QCOMPARE(other.tasksTotal, 0);
}

void TestModelsSite::siteWritesNullDates()
{
    Site site;
    site.name = QStringLiteral("Forage");
    const ColumnMap map = site.toMap();
    // The spent amount and the task counts are read by fromMap() but have no column here, so
    // saving a site does not write them.
    QCOMPARE(map.keys(),
             (QStringList {"id", "name", "client_name", "client_phone", "address", "start_date",
                           "end_date", "budget", "currency", "status", "quote_id", "notes"}));
    // A missing key would also give an invalid variant; the check of the keys above is what proves
    // that the column is there and empty.
    QVERIFY(!map.value("start_date").isValid());
    QVERIFY(!map.value("end_date").isValid());
    QCOMPARE(map.value("status").toString(), QStringLiteral("planned"));
}

// The spent amount and task counts stay as constructed, since they are not written and could not
// come back equal otherwise.
void TestModelsSite::siteRoundTrip()
{
    Site site;
    site.id = 9;
    site.name = QStringLiteral("Centrale solaire");
    site.clientName = QStringLiteral("Mme Kabila");
    site.clientPhone = QStringLiteral("0810");
    site.address = QStringLiteral("Bukavu");
    site.startDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    site.endDate = kEnd;
    site.budget = 15000.5;
    site.currency = QStringLiteral("EUR");
    site.status = SiteStatus::inProgress;
    site.quoteId = 12;
    site.notes = QStringLiteral("Accès par l’arrière");

    const ColumnMap map = site.toMap();
    QCOMPARE(map.value("end_date").toString(), QStringLiteral("2026-03-05T00:00:00.000"));
    QCOMPARE(map.value("status").toString(), QStringLiteral("inProgress"));
    QCOMPARE(Site::fromMap(map), site);
}

void TestModelsSite::idsMustBeIntegers_data()
{
    QTest::addColumn<ColumnMap>("row");
    QTest::newRow("site id as text") << ColumnMap {{"id", "4"}};
    QTest::newRow("quote id as text") << ColumnMap {{"quote_id", "12"}};
    // Counts are as strict as ids: 1.5 is neither rounded nor cut to 1.
    QTest::newRow("task count as real") << ColumnMap {{"tasks_done", 1.5}};
}

void TestModelsSite::idsMustBeIntegers()
{
    QFETCH(ColumnMap, row);
    QVERIFY_THROWS_EXCEPTION(ColumnMapError, Site::fromMap(row));
}

void TestModelsSite::reportPhotos_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("photos");
    // An invalid variant and the typed null of the next row are different values in Qt; both must
    // give an empty list.
    QTest::newRow("absent") << QVariant() << QStringList();
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << QStringList();
    QTest::newRow("empty array") << QVariant("[]") << QStringList();
    // Text that does not parse as JSON gives no photos and no error, so the rest of the report can
    // still be read.
    QTest::newRow("not JSON") << QVariant("iVBORw0KGgo=") << QStringList();
    // Valid JSON is not enough: the outermost value must be an array, and texts inside an object
    // are not picked up.
    QTest::newRow("an object") << QVariant(R"({"a":"QUJD"})") << QStringList();
    // The order is kept, and the characters +, / and = must come through unchanged.
    QTest::newRow("two photos in order")
        << QVariant(R"(["QUJD","REVG+/=="])") << QStringList {"QUJD", "REVG+/=="};
    // An element that is not text is converted and not dropped, so the positions in the list stay
    // the same.
    QTest::newRow("elements as text") << QVariant(R"([1,"x"])") << QStringList {"1", "x"};
}

void TestModelsSite::reportPhotos()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, photos);
    // The title is checked along with the photos, to show that an unusable photos column leaves
    // the other fields intact.
    const SiteReport report = SiteReport::fromMap(
        {{"site_id", qlonglong(1)}, {"photos", stored}, {"title", "Coffret"}});
    QCOMPARE(report.photos, photos);
    QCOMPARE(report.title, QStringLiteral("Coffret"));
}

void TestModelsSite::reportReadDefaults()
{
    // An unknown type falls back to work, and an empty date to the current time.
    const SiteReport report
        = SiteReport::fromMap({{"site_id", qlonglong(2)}, {"type", "rapport"}, {"date", ""}});
    QCOMPARE(report.siteId, 2);
    QCOMPARE(report.type, ReportType::work);
    QCOMPARE(report.date, kNow);
    QCOMPARE(report.number, QString());
    QCOMPARE(report.hours, 0.0);

    // The site id has no default: a report without one throws, while the other missing columns are
    // filled in.
    QVERIFY_THROWS_EXCEPTION(ColumnMapError, SiteReport::fromMap({{"type", "work"}}));
}

void TestModelsSite::reportRoundTrip()
{
    SiteReport report;
    report.id = 5;
    report.siteId = 2;
    report.type = ReportType::intervention;
    report.number = QStringLiteral("BI-2026-0001");
    report.date = QDateTime(QDate(2026, 3, 4), QTime(16, 20, 0, 5));
    report.title = QStringLiteral("Panne onduleur");
    report.faultType = QStringLiteral("Électrique");
    report.description = QStringLiteral("Plus de sortie");
    report.actions = QStringLiteral("Carte remplacée");
    report.technician = QStringLiteral("Jean, Paul");
    report.hours = 2.5;
    report.clientName = QStringLiteral("M. Dupont");
    report.clientSignature = QStringLiteral("iVBORw0KGgo=");
    report.photos = {QStringLiteral("QUJD"), QStringLiteral("REVG+/==")};

    const ColumnMap map = report.toMap();
    QCOMPARE(map.keys(),
             (QStringList {"id", "site_id", "type", "number", "date", "title", "fault_type",
                           "description", "actions", "technician", "hours", "client_name",
                           "client_signature", "photos"}));
    QCOMPARE(map.value("type").toString(), QStringLiteral("intervention"));
    // The column is parsed before it is compared, so the test does not depend on the spacing or
    // escaping of the JSON text.
    const QJsonDocument photos = QJsonDocument::fromJson(map.value("photos").toString().toUtf8());
    QCOMPARE(photos.array().toVariantList(), (QVariantList {"QUJD", "REVG+/=="}));
    QCOMPARE(SiteReport::fromMap(map), report);
}

void TestModelsSite::taskDone_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("done");
    QTest::newRow("1") << QVariant(qlonglong(1)) << true;
    QTest::newRow("0") << QVariant(qlonglong(0)) << false;
    // Done means exactly 1; other non-zero numbers do not count as true.
    QTest::newRow("2 is not 1") << QVariant(qlonglong(2)) << false;
    QTest::newRow("absent") << QVariant() << false;
}

void TestModelsSite::taskDone()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, done);
    SiteTask task = SiteTask::fromMap({{"site_id", qlonglong(3)}, {"done", stored}});
    QCOMPARE(task.done, done);

    // From here on the row no longer matters: done is overwritten, and the same task serves for
    // the round trip.
    task.id = 8;
    task.title = QStringLiteral("Tirer les câbles");
    task.assignee = QStringLiteral("Éric");
    task.endDate = kEnd;
    task.done = true;
    const ColumnMap map = task.toMap();
    QCOMPARE(
        map.keys(),
        (QStringList {"id", "site_id", "title", "assignee", "start_date", "end_date", "done"}));
    // Written as 1, the value the table above shows to be read as done.
    QCOMPARE(map.value("done"), QVariant(1));
    QVERIFY(!map.value("start_date").isValid());
    QCOMPARE(SiteTask::fromMap(map), task);
}

void TestModelsSite::expenseReadDefaults()
{
    // The amount is text, so it is read as 0 and not parsed, with or without its decimal comma.
    const Expense expense
        = Expense::fromMap({{"site_id", qlonglong(3)}, {"amount", "12,5"}, {"photo", QVariant()}});
    QCOMPARE(expense.category, QStringLiteral("Divers"));
    QCOMPARE(expense.date, kNow);
    QCOMPARE(expense.amount, 0.0);
    QCOMPARE(expense.photo, QString());

    // A NULL category gets the same default as a missing one, not an empty text.
    const Expense nullCategory = Expense::fromMap(
        {{"site_id", qlonglong(3)}, {"category", QVariant(QMetaType::fromType<QString>())}});
    QCOMPARE(nullCategory.category, QStringLiteral("Divers"));
}

void TestModelsSite::expenseRoundTrip()
{
    Expense expense;
    expense.id = 1;
    expense.siteId = 3;
    expense.date = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    expense.category = QStringLiteral("Transport");
    expense.description = QStringLiteral("Taxi");
    expense.amount = 15.75;
    expense.photo = QStringLiteral("/9j/4AAQ");
    const ColumnMap map = expense.toMap();
    QCOMPARE(map.keys(),
             (QStringList {"id", "site_id", "date", "category", "description", "amount", "photo"}));
    QCOMPARE(Expense::fromMap(map), expense);
}

// Rows for both siteLate and taskLate. Something is late once more than a full day has passed
// since its end date, unless it is finished or has no end date.
void TestModelsSite::lateness_data()
{
    QTest::addColumn<std::optional<QDateTime>>("endDate");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("late");

    const QDate nextDay(2026, 3, 6);
    QTest::newRow("last minute of the end day")
        << std::optional(kEnd) << QDateTime(kEnd.date(), QTime(23, 59)) << false << false;
    // The limit itself is still on time: with an end date of 5 March at 00:00, 6 March at 00:00 is
    // not late, and one second later is.
    QTest::newRow("exactly a day after the end date")
        << std::optional(kEnd) << QDateTime(nextDay, QTime(0, 0)) << false << false;
    QTest::newRow("just after") << std::optional(kEnd) << QDateTime(nextDay, QTime(0, 0, 1))
                                << false << true;
    // The empty time makes QDateTime use midnight. A year past the end date, being finished still
    // outweighs the delay.
    QTest::newRow("finished long ago")
        << std::optional(kEnd) << QDateTime(nextDay.addYears(1), {}) << true << false;
    QTest::newRow("no end date") << std::optional<QDateTime>() << QDateTime(nextDay.addYears(1), {})
                                 << false << false;
}

void TestModelsSite::siteLate_data()
{
    lateness_data();
}

void TestModelsSite::siteLate()
{
    QFETCH(std::optional<QDateTime>, endDate);
    QFETCH(QDateTime, now);
    QFETCH(bool, finished);
    QFETCH(bool, late);
    // Replaces the time set by init(), and must come before late() is called, as lateness is
    // measured against the clock.
    Clock::setNowForTesting(now);
    Site site;
    site.endDate = endDate;
    // The table only knows finished or not; for a site that means the status done against one
    // still running.
    site.status = finished ? SiteStatus::done : SiteStatus::inProgress;
    QCOMPARE(site.late(), late);
    // A suspended site runs late like any other.
    if (!finished) {
        site.status = SiteStatus::suspended;
        QCOMPARE(site.late(), late);
    }
}

void TestModelsSite::taskLate_data()
{
    lateness_data();
}

void TestModelsSite::taskLate()
{
    QFETCH(std::optional<QDateTime>, endDate);
    QFETCH(QDateTime, now);
    QFETCH(bool, finished);
    QFETCH(bool, late);
    Clock::setNowForTesting(now);
    SiteTask task;
    task.endDate = endDate;
    // A task has no status, so its done flag alone plays the part of finished.
    task.done = finished;
    QCOMPARE(task.late(), late);
}

void TestModelsSite::labels()
{
    QStringList statuses;
    for (SiteStatus status : siteStatuses) {
        statuses.append(storedName(status) + QLatin1Char('/') + label(status));
        // Reading back the stored name must give the same status, or a saved site would change
        // status when loaded.
        QCOMPARE(siteStatusOf(storedName(status)), status);
    }
    QCOMPARE(statuses,
             (QStringList {"planned/À venir", "inProgress/En cours", "suspended/Suspendu",
                           "done/Terminé"}));

    QStringList types;
    for (ReportType type : reportTypes) {
        // Joins the four texts of a type into one entry, so a single comparison covers their
        // wording and the order of reportTypes.
        types.append(QStringList {storedName(type), label(type), prefix(type), title(type)}.join(
            QLatin1Char('/')));
        QCOMPARE(reportTypeOf(storedName(type)), type);
    }
    // The match is exact down to the apostrophes: the intervention texts use the straight one, the
    // observation title the curly one.
    QCOMPARE(types,
             (QStringList {"work/Bon de travail/BT/BON DE TRAVAIL",
                           "intervention/Bon d'intervention/BI/BON D'INTERVENTION",
                           "observation/Observation/OB/RAPPORT D’OBSERVATION"}));
}

VELMOR_TEST_GUILESS_MAIN(TestModelsSite)
#include "test_models_site.moc"
