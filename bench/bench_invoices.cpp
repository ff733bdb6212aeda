// The invoices on a well-used file: ten thousand invoices with thirty thousand
// payments. The first page of the list (all, and each chip), what is owed per
// currency as the invoices page reads it on a worker, and an invoice's
// document built again (its images decoded and faces loaded already).

#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "invoice_pdf.h"
#include "settings.h"
#include "store_data.h"
#include "store_reader.h"
#include "timing.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <qcorotask.h>

#include <cstdio>
#include <cstdlib>

using namespace velmor;

namespace {

const QDate today(2026, 3, 5);
const int invoiceCount = bench::sized(10000);
constexpr int paymentsPerInvoice = 3;
// What the file is filled with before the invoices.
const bench::StoreSize storeSize {.quotes = 2000, .products = 1000, .sites = 0};
const int clientCount = bench::sized(storeSize.clients);
const int quoteCount = bench::sized(storeSize.quotes);
constexpr int linesPerInvoice = 10;
constexpr int batch = 2000;

const QStringList currencies = {"USD", "USD", "CDF", "EUR"};
const QStringList kinds = {"whole", "whole", "deposit", "balance"};
const QStringList methods = {"cash", "transfer", "mobile_money", "cheque", "card"};

class InvoiceFiller
{
public:
    void fill()
    {
        for (int start = 0; start < invoiceCount; start += batch) {
            AppDb::instance().transaction([&] {
                for (int i = start; i < qMin(invoiceCount, start + batch); ++i)
                    insertInvoice(i);
            });
        }
    }

private:
    // Two years of invoices up to the day; one in twenty a draft, one in
    // fifty with a credit note; the payments leave about a third paid, a
    // third partly paid and a third unpaid.
    void insertInvoice(int i)
    {
        AppDb &db = AppDb::instance();
        const QDate issued = today.addDays(-730 + i * 730 / invoiceCount);
        const bool draft = i % 20 == 19;
        const QString currency = currencies.at(i % currencies.size());
        const int client = 1 + i % clientCount;
        QList<std::pair<double, double>> lines; // quantity, unit price
        double total = 0;
        for (int l = 0; l < linesPerInvoice; ++l) {
            const double qty = 1 + m_random.bounded(10);
            const double price = qRound(m_random.generateDouble() * 30000) / 100.0;
            total += qty * price;
            lines << std::pair(qty, price);
        }
        total = qRound(total * 100) / 100.0;
        const qint64 id
            = db.insert(QStringLiteral("invoices"),
                        {{"kind", kinds.at(i % kinds.size())},
                         {"quote_id", 1 + i % quoteCount},
                         {"quote_number",
                          QStringLiteral("DEV-2026-%1").arg(1 + i % quoteCount, 4, 10, QLatin1Char('0'))},
                         {"number",
                          draft ? QString()
                                : QStringLiteral("FAC-%1-%2")
                                      .arg(issued.year())
                                      .arg(i + 1, 5, 10, QLatin1Char('0'))},
                         {"date", toIsoText(QDateTime(issued, QTime(9, 0)))},
                         {"due_date", draft ? QString() : issued.addDays(30).toString(Qt::ISODate)},
                         {"client_id", client},
                         {"client_name", QStringLiteral("Client %1 Dupont").arg(client)},
                         {"client_phone", QString()},
                         {"client_email", QString()},
                         {"client_address", QStringLiteral("%1, avenue du Commerce").arg(client)},
                         {"subject", QStringLiteral("Travaux n° %1").arg(i)},
                         {"currency", currency},
                         {"labor_mode", "percent"},
                         {"labor_value", 0.0},
                         {"contingency_mode", "percent"},
                         {"contingency_value", 0.0},
                         {"discount_mode", "percent"},
                         {"discount_percent", 0.0},
                         {"tax_percent", 0.0},
                         {"notes", QString()},
                         {"deducted", 0.0},
                         {"amount", total},
                         {"updated_at", toIsoText(QDateTime(issued, QTime(9, 0)))}});
        for (qsizetype l = 0; l < lines.size(); ++l)
            db.insert(QStringLiteral("invoice_lines"),
                      {{"invoice_id", id},
                       {"position", int(l)},
                       {"designation", QStringLiteral("Fourniture %1").arg(l + 1)},
                       {"unit", "pce"},
                       {"qty", lines[l].first},
                       {"unit_price", lines[l].second},
                       {"product_remote_id", QVariant()}});
        if (draft)
            return;
        double credited = 0;
        if (i % 50 == 0) {
            credited = qRound(total * 10) / 100.0;
            db.insert(QStringLiteral("credit_notes"),
                      {{"invoice_id", id},
                       {"number",
                        QStringLiteral("AV-%1-%2")
                            .arg(issued.year())
                            .arg(i + 1, 5, 10, QLatin1Char('0'))},
                       {"date", issued.addDays(5).toString(Qt::ISODate)},
                       {"amount", credited},
                       {"reason", QStringLiteral("Geste commercial")}});
        }
        insertPayments(id, i, issued, total - credited);
    }

    // Three payments on an issued invoice, six on one in twenty (so that the
    // drafts' share is made up): a third of the invoices paid in full, a
    // third half paid, a third barely paid.
    void insertPayments(qint64 id, int i, const QDate &issued, double owed)
    {
        const int count = i % 20 == 0 ? 2 * paymentsPerInvoice : paymentsPerInvoice;
        const int part = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 20;
        const qint64 cents = qRound64(owed * 100) / part;
        for (int p = 0; p < count; ++p) {
            // The last payment of a paid invoice is what is left, to the cent.
            const qint64 paid
                = part == 1 && p == count - 1 ? cents - cents / count * (count - 1) : cents / count;
            AppDb::instance().insert(QStringLiteral("payments"),
                                     {{"invoice_id", id},
                                      {"date", issued.addDays(7 * (p + 1)).toString(Qt::ISODate)},
                                      {"amount", paid / 100.0},
                                      {"method", methods.at((i + p) % methods.size())},
                                      {"reference", QStringLiteral("REF-%1-%2").arg(i).arg(p)}});
        }
    }

    QRandomGenerator m_random {20260305};
};

double firstPage(InvoiceFilter filter, const QString &search = {})
{
    return bench::medianMs(21, [&] {
        const auto page = InvoiceDb::instance().invoicesPage(search, filter, std::nullopt, 100);
        if (page.isEmpty()) {
            std::fprintf(stderr, "an empty first page\n");
            std::exit(1);
        }
    });
}

// As the invoices page reads it: a worker's own reader, opened and closed.
double receivablesOnWorker()
{
    return bench::medianMs(21, [] {
        const QList<Receivable> owed = QCoro::waitFor(readInBackground(
            [](StoreReader &reader) { return InvoiceDb::receivables(reader, today); }));
        if (owed.isEmpty()) {
            std::fprintf(stderr, "nothing owed\n");
            std::exit(1);
        }
    });
}

// The receivables' query alone, on the store's connection.
double receivablesQuery()
{
    return bench::medianMs(21, [] { InvoiceDb::receivables(AppDb::instance(), today); });
}

double invoicePdfWarm()
{
    // A partly paid invoice with its ten lines, three payments and a credit note.
    const qint64 id = 1 + invoiceCount - 50;
    invoicePdf(invoiceDocument(id));
    return bench::medianMs(11, [id] { invoicePdf(invoiceDocument(id)); });
}

} // namespace

int main(int argc, char **argv)
{
    bench::useHostEnvironment();
    QGuiApplication app(argc, argv);
    Clock::setNowForTesting(QDateTime(today, QTime(10, 0)));
    QTemporaryDir temporary;
    bench::fillStore(temporary.path(), storeSize);
    Settings::instance().set(QStringLiteral("company_legal"), QStringLiteral("RCCM CD/KIN/123"));
    InvoiceFiller().fill();
    const auto count = [](const char *table) {
        return AppDb::instance()
            .query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .first()
            .value(QStringLiteral("n"))
            .toInt();
    };
    if (count("invoices") != invoiceCount
        || count("payments") != paymentsPerInvoice * invoiceCount) {
        std::fprintf(stderr, "the file does not hold what it should\n");
        return 1;
    }
    bench::print("invoices_first_page", firstPage(InvoiceFilter::all));
    bench::print("invoices_first_page_to_collect", firstPage(InvoiceFilter::toCollect));
    bench::print("invoices_first_page_late", firstPage(InvoiceFilter::late));
    bench::print("invoices_first_page_paid", firstPage(InvoiceFilter::paid));
    bench::print("invoices_search_first_page",
                 firstPage(InvoiceFilter::all,
                           QStringLiteral("Client %1 ").arg(1 + 41 % clientCount)));
    bench::print("receivables_summary", receivablesOnWorker());
    bench::print("receivables_query", receivablesQuery());
    bench::print("invoice_pdf", invoicePdfWarm());
    AppDb::instance().close();
    return 0;
}
