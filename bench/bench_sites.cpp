// The site screens on a well-used file (2 000 sites, each with its expenses,
// tasks and reports): the site list ready to draw with its summary, and what
// one keystroke of its search costs.

#include "main.h"
#include "site_list_model.h"
#include "sites_screen.h"
#include "store_data.h"
#include "timing.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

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
    return 0;
}
