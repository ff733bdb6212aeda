// The site screens on a well-used file (2 000 sites, each with its expenses,
// tasks and reports): the site list ready to draw with its summary, what one
// keystroke of its search costs, the page of one busy site, and the page of a
// site whose reports carry many photos.

#include "db.h"
#include "main.h"
#include "site_db.h"
#include "site_detail_screen.h"
#include "site_list_model.h"
#include "sites_screen.h"
#include "store_data.h"
#include "timing.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace velmor;

namespace {

// What a person types into the search, one keystroke at a time: a site's
// kind, a client, a street, and a text nothing holds (every site is then
// read and none is kept).
const QStringList typed = {"i",      "in", "ins", "inst", "d",    "du",    "dup", "dupo", "dupon",
                           "dupont", "g",  "go",  "gom",  "gomb", "gombe", "zq",  "zqx",  "zqxw"};

// The cards a window shows at once, drawn.
void drawFirstScreen(SiteListModel *sites)
{
    for (int row = 0; row < qMin(10, sites->rowCount()); ++row) {
        for (int role = SiteListModel::NameRole; role <= SiteListModel::LateRole; ++role)
            sites->data(sites->index(row), role);
    }
}

// The summary arrives from its worker through the event loop.
void awaitSummary(SitesController &page)
{
    QEventLoop loop;
    QObject::connect(page.dashboard(), &SiteDashboard::changed, &loop, &QEventLoop::quit);
    loop.exec();
}

// The page as it opens: the first cards read and drawn, the summary of
// every site computed.
double sitesPage()
{
    SitesController page;
    return bench::medianMs(11, [&] {
        page.reload();
        drawFirstScreen(page.sites());
        awaitSummary(page);
    });
}

double sitesSearch()
{
    SitesController page;
    page.reload();
    awaitSummary(page);
    int at = 0;
    return bench::medianMs(typed.size() * 3, [&] {
        page.setSearch(typed.at(at++ % typed.size()));
        drawFirstScreen(page.sites());
        awaitSummary(page);
    });
}

// A receipt photo as a phone keeps it after its own compression: about 150 kB.
QString receiptPhoto(int seed)
{
    QImage image(900, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixels[x] = qRgb(200 + (x * seed + y) % 50, 200 + (y * 7 + seed) % 50, 190);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QString::fromLatin1(bytes.toBase64());
}

// A site at the end of a long job: 500 expenses (one in five with its receipt
// photo), 100 tasks and 30 reports.
qint64 busySite()
{
    SiteDb &db = SiteDb::instance();
    Site site;
    site.name = QStringLiteral("Rénovation École Sainte-Anne");
    site.budget = 250000;
    site.currency = QStringLiteral("EUR");
    site.endDate = QDateTime(QDate(2026, 6, 30), QTime());
    db.saveSite(site);
    const QStringList categories {QStringLiteral("Matériel"), QStringLiteral("Main-d'œuvre"),
                                  QStringLiteral("Transport"), QStringLiteral("Divers")};
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < bench::sized(500); ++i) {
        Expense expense;
        expense.siteId = *site.id;
        expense.date = start.addDays(i % 400);
        expense.category = categories[i % categories.size()];
        expense.description = QStringLiteral("Achat n° %1").arg(i);
        expense.amount = 10 + i * 3.5;
        if (i % 5 == 0)
            expense.photo = receiptPhoto(i);
        db.saveExpense(expense);
    }
    for (int i = 0; i < bench::sized(100); ++i) {
        SiteTask task;
        task.siteId = *site.id;
        task.title = QStringLiteral("Étape %1").arg(i);
        task.startDate = start.addDays(i * 3);
        task.endDate = start.addDays(i * 3 + 10);
        task.done = i < 60;
        db.saveTask(task);
    }
    for (int i = 0; i < bench::sized(30); ++i) {
        SiteReport report;
        report.siteId = *site.id;
        report.type = reportTypes[i % 3];
        report.date = start.addDays(i * 10);
        report.title = QStringLiteral("Visite %1").arg(i);
        db.saveReport(report);
    }
    return *site.id;
}

// The photo counts a page's reload reads on a worker: with 30 reports of six
// photos each, the read of a run is over before the next run starts, so that
// the runs do not share the two cores with a pile of those reads.
void waitForPhotoCounts()
{
    QThreadPool::globalInstance()->waitForDone();
}

// The site page from its id to its summary and three lists ready to draw.
double siteDetail()
{
    const qint64 id = busySite();
    SiteDetailController detail;
    detail.setSiteId(id);
    int sink = 0;
    const double ms = bench::medianMs(21, [&] {
        detail.reload();
        sink += detail.expenseRows()->rowCount();
    });
    Q_UNUSED(sink);
    return ms;
}

// A site of 30 reports, each with 6 photos of 500 kB and the client's
// signature.
qint64 photoReportsSite()
{
    SiteDb &db = SiteDb::instance();
    Site site;
    site.name = QStringLiteral("Inspection des toitures");
    db.saveSite(site);
    QRandomGenerator random(7);
    const auto picture = [&random](qsizetype bytes) {
        QByteArray file(bytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(file.data()), bytes / 4);
        return QString::fromLatin1(file.toBase64());
    };
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < bench::sized(30); ++i) {
        SiteReport report;
        report.siteId = *site.id;
        report.type = reportTypes[i % 3];
        report.date = start.addDays(i);
        report.title = QStringLiteral("Constat %1").arg(i);
        for (int photo = 0; photo < 6; ++photo)
            report.photos << picture(500'000);
        report.clientSignature = picture(20'000);
        db.saveReport(report);
    }
    return *site.id;
}

// That site's page from its id to its lists ready to draw; the photo counts
// follow from a worker.
double siteDetailWithPhotoReports(qint64 siteId)
{
    SiteDetailController detail;
    detail.setSiteId(siteId);
    int sink = 0;
    const double ms = bench::medianMs(11, waitForPhotoCounts, [&] {
        detail.reload();
        sink += detail.reportRows()->rowCount();
    });
    Q_UNUSED(sink);
    return ms;
}

// The worker's read of that site's photo counts.
double reportPhotoCounts(qint64 siteId)
{
    int sink = 0;
    const double ms = bench::medianMs(5, [&] {
        sink += int(SiteDb::reportPhotoCounts(AppDb::instance(), siteId).size());
    });
    Q_UNUSED(sink);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useHostEnvironment();
    QApplication app(argc, argv);
    registerQmlTypes();
    QTemporaryDir temporary;
    bench::fillStore(temporary.path());
    bench::print("sites_page", sitesPage());
    bench::print("sites_search", sitesSearch());
    bench::print("site_detail", siteDetail());
    const qint64 photoSite = photoReportsSite();
    bench::print("site_detail_photo_reports", siteDetailWithPhotoReports(photoSite));
    bench::print("site_detail_photo_counts_worker", reportPhotoCounts(photoSite));
    return 0;
}
