/*
 * Fills a store with made-up clients, products, quotes and sites for the benchmarks to measure.
 * Opening the address comes first, because the generator writes through the shared AppDb instance
 * and not through a connection of its own. The generator then inserts table after table, drawing
 * from a single random sequence with a fixed seed, so the same sizes give the same data. Quotes
 * and sites refer to clients by ids worked out from the loop index, which holds only in a store
 * that was empty. The store is left open for the caller.
 */
#include "store_data.h"

#include "db.h"
#include "format.h"
#include "settings.h"
#include "timing.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace velmor::bench {

namespace {

// Combined with `companies` by index in clientName(), so changing the length or order of either
// list renames the clients that the benchmarks search for.
const QStringList lastNames
    = {"Dupont",  "Martin",    "Kabongo", "Mukendi", "Lefèvre", "Ilunga", "Nzuzi",
       "Bernard", "Tshibanda", "Mbala",   "Kasongo", "Moreau",  "Lukusa", "Mutombo",
       "Petit",   "Diallo",    "Kalala",  "Ngoy",    "Mwamba",  "Durand"};
const QStringList companies = {"SARL", "SA", "Ets", "Groupe", "Sprl", ""};
const QStringList subjects = {"Installation électrique villa",
                              "Rénovation tableau",
                              "Pompe solaire",
                              "Vidéosurveillance entrepôt",
                              "Kit solaire 3 kW",
                              "Plomberie salle de bains",
                              "Alarme intrusion",
                              "Éclairage parking",
                              "Forage et pompage",
                              "Câblage réseau bureaux"};
const QStringList categories
    = {"Câbles",    "Appareillage", "Protection", "Éclairage", "Solaire",   "Batteries",
       "Onduleurs", "Plomberie",    "Sécurité",   "Réseau",    "Outillage", "Accessoires"};
const QStringList articles = {"Câble U1000 R2V 3G2,5",
                              "Disjoncteur 16 A",
                              "Interrupteur va-et-vient",
                              "Prise 2P+T",
                              "Panneau 450 Wc",
                              "Batterie gel 200 Ah",
                              "Onduleur hybride 5 kVA",
                              "Tube PVC 32",
                              "Caméra IP 4 MP",
                              "Spot LED 10 W",
                              "Gaine ICTA 20",
                              "Coffret 13 modules"};
const QStringList units = {"pce", "m", "lot", "kg", "h"};
const QStringList statuses = {"draft", "sent", "accepted", "refused"};
const QStringList siteStatuses = {"planned", "inProgress", "suspended", "done"};
// USD stands twice so that it gets half of the draws.
const QStringList currencies = {"USD", "USD", "CDF", "EUR"};
const QStringList reportTypes = {"work", "intervention", "observation"};

// Counts the rows of the outer table only: a batch of quotes also carries all their lines in the
// same transaction.
constexpr int batch = 5000;

class Generator
{
public:
    explicit Generator(const StoreSize &size)
        : m_size(size)
    {
    }

    void fill()
    {
        // Clients precede quotes and quotes precede sites, since later rows hold the ids of
        // earlier ones. The order also decides which random draws each table gets, so swapping two
        // lines changes the data.
        insertRows(m_size.clients, [&](int i) { insertClient(i); });
        insertRows(m_size.products, [&](int i) { insertProduct(i); });
        insertRows(m_size.quotes, [&](int i) { insertQuote(i); });
        insertRows(m_size.sites, [&](int i) { insertSite(i); });
    }

private:
    template<typename List> const auto &pick(const List &list)
    {
        // The bound is exclusive, so the last index is still valid. The list must not be empty,
        // and it must outlive the call because the result refers to an element inside it.
        return list.at(int(m_random.bounded(quint32(list.size()))));
    }
    double between(double low, double high)
    {
        // `low` can come out and `high` cannot, but a caller that rounds to cents may still reach
        // it: 899.999 becomes 900.
        return low + m_random.generateDouble() * (high - low);
    }
    QString date(int dayOffset) const
    {
        // Offsets count from 0 and run over year ends: 366 gives 1 January 2025, as 2024 is a leap
        // year.
        return toIsoText(QDateTime(QDate(2024, 1, 1).addDays(dayOffset), QTime(9, 30)));
    }
    QString clientName(int i) const
    {
        // Depends on the number alone, so quotes and sites can rebuild a client's name without
        // reading the table. Number 480 gives 480 % 6 = 0 and 480 % 20 = 0, hence "SARL Dupont
        // 480", the text the quote list benchmark searches for.
        return QStringLiteral("%1 %2 %3")
            .arg(companies.at(i % companies.size()), lastNames.at(i % lastNames.size()),
                 QString::number(i));
    }

    // Rows go in by batches, each batch one transaction.
    void insertRows(int count, const std::function<void(int)> &insertOne)
    {
        // A count of 12000 makes batches of 5000, 5000 and 2000; a count of 0 opens no
        // transaction. One commit per row would make filling a large file far slower.
        for (int start = 0; start < count; start += batch) {
            AppDb::instance().transaction([&] {
                for (int i = start; i < qMin(count, start + batch); ++i)
                    insertOne(i);
            });
        }
    }

    void insertClient(int i)
    {
        AppDb::instance().insert(
            QStringLiteral("clients"),
            {{"name", clientName(i)},
             {"phone", QStringLiteral("+243 81 %1").arg(1000000 + i)},
             {"email", QStringLiteral("client%1@example.com").arg(i)},
             {"address", QStringLiteral("%1, avenue du Commerce, Kinshasa").arg(i % 300)}});
    }

    void insertProduct(int i)
    {
        // Padded to six digits, so product 42 is REF-000042.
        const QString reference = QStringLiteral("REF-%1").arg(i, 6, 10, QLatin1Char('0'));
        // Every other product counts as the maker's: it has a remote id and is priced in USD. The
        // others have a null remote id and draw a currency, so odd rows use one more random number
        // than even ones.
        const bool maker = i % 2 == 0;
        AppDb::instance().insert(
            QStringLiteral("products"),
            {{"remote_id", maker ? QVariant(QStringLiteral("XL:") + reference) : QVariant()},
             {"name", QStringLiteral("%1 modèle %2").arg(pick(articles)).arg(i % 97)},
             {"reference", reference},
             {"category", pick(categories)},
             {"unit", pick(units)},
             {"price", qRound(between(0.5, 900) * 100) / 100.0},
             {"currency", maker ? QStringLiteral("USD") : pick(currencies)}});
    }

    void insertQuote(int i)
    {
        // There must be at least one client. The number is counted from 0 while row ids count from
        // 1, hence the `client + 1` below.
        const int client = int(m_random.bounded(quint32(m_size.clients)));
        // Numbers restart after 4000 with the next year: i = 3999 gives DEV-2024-4000 and i = 4000
        // gives DEV-2025-0001, so none repeats. Ten quotes share each day. The entries of a braced
        // list are evaluated in order, so moving one that draws at random changes the data.
        const qint64 id = AppDb::instance().insert(
            QStringLiteral("quotes"),
            {{"number",
              QStringLiteral("DEV-%1-%2")
                  .arg(2024 + i / 4000)
                  .arg(i % 4000 + 1, 4, 10, QLatin1Char('0'))},
             {"date", date(i / 10)},
             {"validity_days", 30},
             {"client_id", client + 1},
             {"client_name", clientName(client)},
             {"client_phone", QStringLiteral("+243 81 %1").arg(1000000 + client)},
             {"client_email", QStringLiteral("client%1@example.com").arg(client)},
             {"client_address",
              QStringLiteral("%1, avenue du Commerce, Kinshasa").arg(client % 300)},
             {"subject", pick(subjects)},
             {"currency", pick(currencies)},
             {"labor_mode", "percent"},
             {"labor_value", 10.0},
             {"contingency_mode", i % 3 ? "percent" : "amount"},
             {"contingency_value", 5.0},
             {"discount_mode", "percent"},
             {"discount_percent", double(i % 4)},
             {"tax_percent", 16.0},
             {"notes", i % 5 ? QString() : QStringLiteral("Délai de livraison : 2 semaines.")},
             {"status", pick(statuses)},
             {"client_signature", QString()},
             {"updated_at", date(i / 10 + 1)}});
        // Lines take the id the insert returned, not one computed from `i`. Quantities run from 1
        // to 20, and prices are rounded to whole cents.
        for (int position = 0; position < m_size.linesPerQuote; ++position) {
            AppDb::instance().insert(
                QStringLiteral("quote_items"),
                {{"quote_id", id},
                 {"position", position},
                 {"kind", "material"},
                 {"designation", pick(articles)},
                 {"unit", pick(units)},
                 {"qty", double(1 + m_random.bounded(20))},
                 {"unit_price", qRound(between(1, 500) * 100) / 100.0},
                 {"product_remote_id",
                  position % 2 ? QVariant()
                               : QVariant(QStringLiteral("XL:REF-%1").arg(position))}});
        }
    }

    void insertSite(int i)
    {
        const int client = int(m_random.bounded(quint32(m_size.clients)));
        // One site in four has no end date; the others last 60 days. Odd sites point to quote i +
        // 1, which exists only if quote ids start at 1 and there are at least as many quotes as
        // sites.
        const qint64 id = AppDb::instance().insert(
            QStringLiteral("sites"),
            {{"name", QStringLiteral("%1 n° %2").arg(pick(subjects)).arg(i)},
             {"client_name", clientName(client)},
             {"client_phone", QStringLiteral("+243 81 %1").arg(1000000 + client)},
             {"address", QStringLiteral("%1, avenue de la Gombe, Kinshasa").arg(i % 400)},
             {"start_date", date(i / 3)},
             {"end_date", i % 4 ? QVariant(date(i / 3 + 60)) : QVariant()},
             {"budget", qRound(between(1000, 50000))},
             {"currency", pick(currencies)},
             {"status", pick(siteStatuses)},
             {"quote_id", i % 2 ? QVariant(i + 1) : QVariant()},
             {"notes", QString()}});
        // One expense per day from the site's start. The first of each ten has a photo, 600 bytes
        // that become 800 characters in base64.
        for (int e = 0; e < m_size.expensesPerSite; ++e) {
            AppDb::instance().insert(
                QStringLiteral("site_expenses"),
                {{"site_id", id},
                 {"date", date(i / 3 + e)},
                 {"category", pick(categories)},
                 {"description", QStringLiteral("Achat %1").arg(pick(articles))},
                 {"amount", qRound(between(5, 800) * 100) / 100.0},
                 // A small receipt now and then; real ones are bigger but
                 // the list queries never read them.
                 {"photo", e % 10 ? QString() : QString(QByteArray(600, 'A').toBase64())}});
        }
        // Tasks overlap: each lasts five days and starts one day after the previous one.
        for (int t = 0; t < m_size.tasksPerSite; ++t) {
            AppDb::instance().insert(QStringLiteral("site_tasks"),
                                     {{"site_id", id},
                                      {"title", QStringLiteral("Tâche %1").arg(t + 1)},
                                      {"assignee", pick(lastNames)},
                                      {"start_date", date(i / 3 + t)},
                                      {"end_date", date(i / 3 + t + 5)},
                                      {"done", m_random.bounded(2)}});
        }
        for (int r = 0; r < m_size.reportsPerSite; ++r) {
            // Types take turns instead of being drawn, so three reports cover all three.
            const QString type = reportTypes.at(r % reportTypes.size());
            AppDb::instance().insert(
                QStringLiteral("site_reports"),
                {{"site_id", id},
                 {"type", type},
                 {"number",
                  QStringLiteral("BT-2026-%1").arg(i * 3 + r + 1, 4, 10, QLatin1Char('0'))},
                 {"date", date(i / 3 + r * 7)},
                 {"title", QStringLiteral("Visite %1").arg(r + 1)},
                 {"fault_type", QString()},
                 {"description", QStringLiteral("Travaux réalisés selon le planning.")},
                 {"actions", QStringLiteral("Pose, raccordement, essais.")},
                 {"technician", pick(lastNames)},
                 {"hours", double(1 + r)},
                 {"client_name", clientName(client)},
                 {"client_signature", QString()},
                 {"photos", QStringLiteral("[]")}});
        }
    }

    StoreSize m_size;
    // Shared by all the inserts, so one draw more or less shifts every value after it, and figures
    // would then be compared on different data.
    QRandomGenerator m_random {20260305};
};

// `size` as the run makes it: whole, or a hundredth in quick mode.
StoreSize asRun(const StoreSize &size)
{
    // Only the outer counts shrink. Lines per quote and rows per site stay whole, so a quick run
    // has fewer quotes but each costs as much to load.
    return {.clients = bench::sized(size.clients),
            .quotes = bench::sized(size.quotes),
            .linesPerQuote = size.linesPerQuote,
            .products = bench::sized(size.products),
            .sites = bench::sized(size.sites),
            .expensesPerSite = size.expensesPerSite,
            .tasksPerSite = size.tasksPerSite,
            .reportsPerSite = size.reportsPerSite};
}

} // namespace

void fillStore(const QString &folder, const StoreSize &size)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(folder);
    fillStore(StoreAddress::file(QDir(folder).filePath(QStringLiteral("velmor.db"))), size);
}

void fillStore(const StoreAddress &address, const StoreSize &size)
{
    // Must come before the generator runs, as it decides which store the inserts reach. Rows are
    // added to what the store already holds; nothing is cleared here.
    AppDb::instance().initAt(address);
    Settings::instance().load();
    Generator(asRun(size)).fill();
}

} // namespace velmor::bench
