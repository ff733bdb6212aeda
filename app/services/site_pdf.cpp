/*
 * Builds the PDF of a field report and that of an expenses summary, the latter with or without
 * receipt photos. Each public method gathers a list of items, stacks it in a column and hands it
 * to render, which adds the theme, page setup, footer and creator. The small helpers turn records
 * into blocks, while the company's signature, stamp and legal text are read from the settings
 * store. The two expenses documents share one summary builder and read the clock once, so the
 * printed date and the document's own date agree.
 */
#include "site_pdf.h"

#include "clock.h"
#include "currencies.h"
#include "format.h"
#include "pdf_service.h"
#include "settings.h"

#include <cmath>

namespace velmor {

using namespace pdf;

namespace {

// The margins go left, top, right, bottom, which leaves 531.28 by 781.89. The height of a receipt
// page and the widths of the tables and photo rows below depend on these figures.
const PageSetup kPage {{595.28, 841.89}, QMarginsF(32, 28, 32, 32)};
const QString kDash = QStringLiteral("—");

// Receipts: two to a page, each a photo frame over a caption of up to three
// lines. A page of receipts is taller than what is left under the summary, so
// it starts a page; and, with the footer, it fills one.
constexpr int kReceiptsPerPage = 2;
constexpr qreal kReceiptPageHeight = 730;
constexpr qreal kReceiptSpacing = 14;
// Each receipt is followed by its spacing, so the slot is 730 / 2 - 14 = 351, and two slots with
// their spacings come to exactly 730.
constexpr qreal kReceiptSlotHeight = kReceiptPageHeight / kReceiptsPerPage - kReceiptSpacing;
// Taken out of the slot, which leaves 351 - 44 = 307 for the photo. It has to hold the gap under
// the photo, the heading and the description.
constexpr qreal kReceiptCaptionHeight = 44;
// A receipt's photo is decoded for about 120 dpi of its frame (the report's
// photos get 300): small print stays readable, and a hundred phone photos of
// receipts come to about 7 MB, a file one can still send by e-mail.
constexpr qreal kReceiptScale = 120.0 / 300.0;

// Used both to decode the photos and to draw them, so that the two keep the same proportions.
QSizeF receiptFrame()
{
    return {kPage.contentWidth(), kReceiptSlotHeight - kReceiptCaptionHeight};
}

TextStyle style(qreal size, bool bold = false, const QColor &color = Qt::black,
                Qt::Alignment align = Qt::AlignLeft)
{
    return {size, bold, color, align};
}

QString storedSetting(const QString &key)
{
    return Settings::instance().get(key);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? kDash : text;
}

struct BoxTitles
{
    QString first;
    QString second;
};

// There is no default case, so compilers that check switches can point out a new report type;
// until it is given a case it gets the observation titles.
BoxTitles boxTitles(ReportType type)
{
    const QString problem = QStringLiteral("CONSTAT / DESCRIPTION DU PROBLÈME");
    switch (type) {
    case ReportType::work:
        return {problem, QStringLiteral("TRAVAUX RÉALISÉS OU À RÉALISER")};
    case ReportType::intervention:
        return {problem, QStringLiteral("RÉPARATION EFFECTUÉE / PIÈCES REMPLACÉES")};
    case ReportType::observation:
        break;
    }
    return {QStringLiteral("CONSTAT"), QStringLiteral("RECOMMANDATIONS / SUITE À DONNER")};
}

// The photos that are images, in their order, each in its frame.
QList<NodePtr> photoFrames(const QStringList &photos)
{
    // Decoding, drawing and border all use this size. Three frames with gaps of 8 take 496, so a
    // page row holds three.
    const QSizeF frame(160, 120);
    BoxStyle border;
    border.borderWidth = 0.5;
    border.borderColor = doc_colors::gridGrey;
    border.width = frame.width();
    border.height = frame.height();
    QList<NodePtr> frames;
    // Cover fills the frame and crops what sticks out, unlike the receipts, which must be seen
    // whole.
    for (const QImage &picture : PdfService::imgs(photos, frame, Fit::Cover)) {
        if (!picture.isNull())
            frames << pdf::box(image(picture, Fit::Cover, frame), border);
    }
    return frames;
}

} // namespace

QByteArray SitePdf::report(const Site &site, const SiteReport &report)
{
    const bool observation = report.type == ReportType::observation;
    QStringList client;
    // Joining only the parts that are filled in avoids a stray separator. With both empty the
    // value is empty, and info prints a dash for it.
    for (const QString &part : {site.clientName, site.clientPhone}) {
        if (!part.isEmpty())
            client << part;
    }
    Rows rows {{QStringLiteral("Chantier"), site.name},
               {QStringLiteral("Client"), client.join(QStringLiteral(" · "))},
               {QStringLiteral("Lieu"), site.address}};
    // From here on a missing value drops its row, whereas the three rows above are kept and show a
    // dash. An observation also leaves out the fault type and the hours, even if the record has
    // them.
    if (!report.title.isEmpty())
        rows << std::pair {QStringLiteral("Objet"), report.title};
    if (!report.faultType.isEmpty() && !observation)
        rows << std::pair {QStringLiteral("Type de panne"), report.faultType};
    if (!report.technician.isEmpty())
        rows << std::pair {QStringLiteral("Technicien(s)"), report.technician};
    if (report.hours > 0 && !observation)
        rows << std::pair {QStringLiteral("Temps passé"), qty(report.hours) + QStringLiteral(" h")};

    const BoxTitles titles = boxTitles(report.type);
    QList<Item> items {
        {header(title(report.type),
                {QStringLiteral("N° ") + report.number,
                 QStringLiteral("Date : ") + fmtDate(report.date)})},
        {gap(14)},
        {info(rows)},
        {gap(10)},
        {box(titles.first, report.description)},
        {box(titles.second, report.actions)},
    };
    // Tested on the frames rather than on the report's photo list: if none of the photos could be
    // read, the heading is left out as well.
    const QList<NodePtr> frames = photoFrames(report.photos);
    if (!frames.isEmpty())
        items << Item {PdfService::sectionLabel(QStringLiteral("PHOTOS"), 9), {}, true}
              << Item {gap(4), {}, true} << Item {wrap(frames, 8, 8)} << Item {gap(10)};

    QString clientTitle = QStringLiteral("Le client");
    if (!report.clientName.isEmpty())
        clientTitle += QStringLiteral(" : ") + report.clientName;
    clientTitle += QStringLiteral(" – lu et approuvé");
    const SignatureBoxStyle signature {230, 80, 8};
    // The empty share column takes the spare width and so pushes the two signature boxes to
    // opposite edges. The company's signature and stamp come from the settings, the client's
    // signature from the report.
    items << Item {gap(8)}
          << Item {row({{PdfService::sigBox(QStringLiteral("Pour l'entreprise"),
                                            storedSetting(QStringLiteral("signature_b64")),
                                            storedSetting(QStringLiteral("stamp_b64")), signature)},
                        {space(0), Extent::share()},
                        {PdfService::sigBox(clientTitle, report.clientSignature, {}, signature)}},
                       Qt::AlignTop)};

    DocumentInfo document {label(report.type) + QLatin1Char(' ') + report.number};
    if (report.date.isValid())
        document.created = report.date;
    return render(column(items), document);
}

QList<Item> SitePdf::expensesSummary(const Site &site, const QList<Expense> &expenses,
                                     const QDateTime &today)
{
    // Amounts are added as they stand and printed in the site's currency, so the expenses are
    // expected to be in that currency.
    double total = 0;
    for (const Expense &expense : expenses)
        total += expense.amount;
    // The sign picks the label and the amount is printed without it: a budget of 1000 with 1200
    // spent shows "Dépassement" and 200. Exactly zero counts as "Reste".
    const double remainder = site.budget - total;

    const Rows rows {
        {QStringLiteral("Chantier"), site.name},
        {QStringLiteral("Client"), site.clientName},
        {QStringLiteral("Période"), d(site.startDate) + QStringLiteral(" → ") + d(site.endDate)},
        {QStringLiteral("Budget prévu"), money(site.budget, site.currency)},
        {QStringLiteral("Total dépensé"), money(total, site.currency)},
        {remainder >= 0 ? QStringLiteral("Reste") : QStringLiteral("Dépassement"),
         money(std::abs(remainder), site.currency)},
    };

    const Qt::Alignment right = Qt::AlignRight;
    const QColor white = doc_colors::white;
    QList<TableRow> lines {
        {{cell(QStringLiteral("Date"), Qt::AlignLeft, true, white),
          cell(QStringLiteral("Catégorie"), Qt::AlignLeft, true, white),
          cell(QStringLiteral("Description"), Qt::AlignLeft, true, white),
          cell(QStringLiteral("Montant (%1)").arg(site.currency), right, true, white)},
         doc_colors::brandBlue}};
    for (const Expense &expense : expenses)
        lines << TableRow {{cell(fmtDate(expense.date)), cell(expense.category),
                            cell(expense.description), cell(number(2, expense.amount), right)}};
    // The two empty cells move TOTAL under the descriptions and the sum under the amounts.
    lines << TableRow {{cell({}), cell({}), cell(QStringLiteral("TOTAL"), Qt::AlignLeft, true),
                        cell(number(2, total), right, true)},
                       doc_colors::stripe};

    // The table's fixed columns take 62 + 90 + 90 = 242, and the description gets the rest of the
    // width.
    QList<Item> items {
        {header(QStringLiteral("RÉCAPITULATIF DES DÉPENSES"),
                {QStringLiteral("Édité le ") + fmtDate(today)})},
        {gap(14)},
        {info(rows)},
        {gap(12)},
        {table({Extent::fixed(62), Extent::fixed(90), Extent::share(), Extent::fixed(90)}, lines,
               QMarginsF(4, 3, 4, 3), {0.5, doc_colors::gridGrey})},
        {gap(12)},
        {text(QStringLiteral("Par catégorie"), style(10, true, doc_colors::brandBlue)), {}, true},
    };
    const int decimals = currencyOf(site.currency).decimals;
    for (const auto &[category, amount] : categoryTotals(expenses))
        items << Item {text(category + QStringLiteral(" : ") + number(decimals, amount)
                                + QLatin1Char(' ') + site.currency,
                            style(9.5))};

    return items;
}

QByteArray SitePdf::expenses(const Site &site, const QList<Expense> &expenses)
{
    const QDateTime today = Clock::now();
    return render(column(expensesSummary(site, expenses, today)),
                  {QStringLiteral("Dépenses ") + site.name, {}, {}, today});
}

QByteArray SitePdf::expensesWithReceipts(const Site &site, const QList<Expense> &expenses)
{
    const QDateTime today = Clock::now();
    QList<Item> items = expensesSummary(site, expenses, today);

    // The two lists grow together, so an index means the same expense in both.
    QList<Expense> withPhoto;
    QStringList photos;
    for (const Expense &expense : expenses) {
        if (!expense.photo.isEmpty()) {
            withPhoto << expense;
            photos << expense.photo;
        }
    }
    const QSizeF frame = receiptFrame();
    QList<NodePtr> receipts;
    // The loop below relies on one picture for each photo, in the same order, null where it could
    // not be read. The size asked for is 120 / 300 = 0.4 of the frame; the receipt is still drawn
    // at the full frame.
    const QList<QImage> pictures = PdfService::imgs(photos, frame * kReceiptScale, Fit::Contain);
    for (qsizetype i = 0; i < withPhoto.size(); ++i) {
        if (!pictures[i].isNull())
            receipts << receipt(withPhoto[i], pictures[i], site.currency);
    }
    // Pages are formed after unreadable photos have been dropped, so only the last can be short:
    // five receipts give pages of two, two and one. An expense without a receipt still has its
    // line in the table.
    for (qsizetype i = 0; i < receipts.size(); i += kReceiptsPerPage)
        items << Item {receiptPage(receipts.mid(i, kReceiptsPerPage))};

    return render(column(items), {QStringLiteral("Dépenses ") + site.name, {}, {}, today});
}

NodePtr SitePdf::receiptPage(const QList<NodePtr> &receipts)
{
    QList<NodePtr> stacked;
    // The spacing follows the last receipt too, and kReceiptSlotHeight allows for that. More than
    // kReceiptsPerPage receipts would not fit the fixed page height.
    for (const NodePtr &receipt : receipts)
        stacked << receipt << gap(kReceiptSpacing);
    BoxStyle page;
    // Taller than what a page has left under anything else: each receipt
    // page begins a page of its own.
    page.height = kReceiptPageHeight;
    return pdf::box(column(stacked), page);
}

NodePtr SitePdf::receipt(const Expense &expense, const QImage &photo, const QString &currency)
{
    const QSizeF frame = receiptFrame();
    BoxStyle border;
    border.borderWidth = 0.5;
    border.borderColor = doc_colors::gridGrey;
    border.width = frame.width();
    border.height = frame.height();
    const QString heading = fmtDate(expense.date) + QStringLiteral(" · ") + expense.category
        + QStringLiteral(" · ") + money(expense.amount, currency);
    QList<NodePtr> parts {pdf::box(image(photo, Fit::Contain, frame), border), gap(4),
                          text(heading, style(10, true))};
    // An empty description adds no line; the slot's fixed height keeps the next receipt in its
    // place all the same.
    if (!expense.description.isEmpty())
        parts << text(expense.description, style(9.5));
    BoxStyle slot;
    slot.height = kReceiptSlotHeight;
    return pdf::box(column(parts), slot);
}

NodePtr SitePdf::header(const QString &title, const QStringList &lines)
{
    // This local hides the layout function of the same name, hence the qualified pdf::column
    // below. The same goes for `table` in info.
    QList<NodePtr> column {text(title, style(16, true, doc_colors::brandBlue, Qt::AlignRight))};
    for (const QString &line : lines)
        column << text(line, style(9, false, Qt::black, Qt::AlignRight));
    return PdfService::letterhead({64, 15, 0}, pdf::column(column), kPage.contentWidth());
}

NodePtr SitePdf::info(const Rows &rows)
{
    QList<TableRow> table;
    for (const auto &[label, value] : rows)
        table << TableRow {
            {{text(label, style(9, true)), doc_colors::stripe}, {text(orDash(value), style(9.5))}}};
    return pdf::table({Extent::fixed(120), Extent::share()}, table, QMarginsF(4, 4, 4, 4),
                      {0.5, doc_colors::gridGrey});
}

NodePtr SitePdf::box(const QString &title, const QString &text)
{
    BoxStyle frame;
    frame.padding = QMarginsF(8, 8, 8, 8);
    frame.borderWidth = 0.6;
    frame.borderColor = doc_colors::gridGrey;
    frame.radius = 4;
    // The qualified names are needed here: the parameter hides pdf::text, and this method hides
    // pdf::box.
    const NodePtr content
        = column({PdfService::sectionLabel(title, 9), gap(3), pdf::text(orDash(text), style(10))});
    return column({pdf::box(content, frame), gap(8)});
}

// Passed to pdf::render as a function, so it has only the page numbers to go by and fetches the
// legal text itself.
NodePtr SitePdf::footer(int page, int pageCount)
{
    return PdfService::footer(storedSetting(QStringLiteral("company_legal")), page, pageCount);
}

// Only an absent date gives the dash; one that is present but invalid goes to fmtDate like the
// others.
QString SitePdf::d(const std::optional<QDateTime> &date)
{
    return date ? fmtDate(*date) : kDash;
}

// No background is set, so the row's colour shows through, as the heading and total rows need.
TableCell SitePdf::cell(const QString &text, Qt::Alignment align, bool bold, const QColor &color)
{
    return {pdf::text(text, style(9, bold, color, align))};
}

QByteArray SitePdf::render(NodePtr body, const DocumentInfo &info)
{
    // A copy, since the creator is filled in here for every document, replacing any the caller
    // gave.
    DocumentInfo document = info;
    document.creator = PdfService::creator();
    return pdf::render(PdfService::pdfTheme(), kPage, std::move(body), footer, document);
}

} // namespace velmor
