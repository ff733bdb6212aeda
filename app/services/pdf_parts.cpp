// The pieces the quote and invoice documents share: the company's images,
// letterhead, party box, line table, totals, signatures and footer.

#include "pdf_service.h"

#include "currencies.h"
#include "format.h"
#include "settings.h"

#include <QCache>
#include <QRegularExpression>

#include <future>
#include <optional>
#include <vector>

namespace velmor {

using namespace pdf;

namespace {

// Leaves a content area of 531.28 by 779.89 points: 595.28 less 32 on each side, 841.89 less 28 at
// the top and 34 at the bottom. The fixed widths further down are chosen against that 531.28.
const PageSetup kPage {{595.28, 841.89}, QMarginsF(32, 28, 32, 34)};
// Serves both as the box a signature is decoded for and as the box it is painted in, so the two
// stay in step.
const QSizeF kSignatureSize(140, 56);
// Outer height of the frame. The title and the padding come out of it and the drawing area gets
// the rest.
constexpr qreal kSignatureBoxHeight = 110;

// The seller's texts of the document being built on this thread, if kept.
thread_local const SellerTexts *printedSeller = nullptr;

// Images as decoded for a place in a document. The company's images are the
// same in every document, and a document is often built twice in a row
// (previewed, then shared): each is decoded once while it stays in use.
struct ImageKey
{
    QString base64;
    // Part of the key because the decoded size depends on the box and the fit: the same text used
    // in two places of different size is held twice.
    QSizeF box;
    Fit fit;
    bool operator==(const ImageKey &other) const = default;
};

// Has to take in the same fields as the equality above, since QCache finds an entry by hash first
// and by equality after.
size_t qHash(const ImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.base64, key.box.width(), key.box.height(), int(key.fit));
}

QCache<ImageKey, QImage> &decodedImages()
{
    // The limit is 65536 units of cost, one per kilobyte, so about 64 MB. Past it QCache drops the
    // entries used least recently.
    static QCache<ImageKey, QImage> images(64 * 1024); // kilobytes of pixels and texts
    return images;
}

QImage decodeBase64(const QString &base64, const QSizeF &box, Fit fit)
{
    // With this option one character outside the Base64 alphabet, a line break included, rejects
    // the whole text instead of being skipped. Characters outside Latin-1 become "?" in toLatin1()
    // and are rejected the same way.
    const auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    return bytes ? decodeImage(*bytes, box, fit) : QImage();
}

// A percentage as printed: 15, 12,5.
QString pct(double value)
{
    return qty(value);
}

// A totals label with its percentage when the value is one.
QString modeLabel(const QString &label, AmountMode mode, double value)
{
    // With "Remise" and 15, percent mode gives "Remise (15 %)" and any other mode plain "Remise",
    // the amount then standing only in the value column.
    if (mode != AmountMode::percent)
        return label;
    return label + QStringLiteral(" (") + pct(value) + QStringLiteral(" %)");
}

// Both lists hold six columns, in the order in which lineCells() gives its texts. A column added,
// removed or moved here needs the same change there, because textTable() pairs them by index.
QList<DocColumn> lineColumns(const QString &currency, bool priced)
{
    const Qt::Alignment right = Qt::AlignRight;
    // The fixed columns take 176 of the 531.28 points. The 355.28 left are split 5 to 2.2, about
    // 246.7 for the designation and 108.6 for the observations.
    if (!priced)
        return {{QStringLiteral("N°"), Extent::fixed(24)},
                {QStringLiteral("Désignation"), Extent::share(5)},
                {QStringLiteral("Unité"), Extent::fixed(38)},
                {QStringLiteral("Qté commandée"), Extent::fixed(60), right},
                {QStringLiteral("Qté livrée"), Extent::fixed(54), right},
                {QStringLiteral("Observations"), Extent::share(2.2)}};
    // The fixed columns take 256 points, which leaves 275.28 for the designation.
    return {{QStringLiteral("N°"), Extent::fixed(24)},
            {QStringLiteral("Désignation"), Extent::share()},
            {QStringLiteral("Unité"), Extent::fixed(38)},
            {QStringLiteral("Qté"), Extent::fixed(36), right},
            {QStringLiteral("P.U. (%1)").arg(currency), Extent::fixed(74), right},
            {QStringLiteral("Montant (%1)").arg(currency), Extent::fixed(84), right}};
}

QStringList lineCells(const Quote &quote, int number, const QuoteItem &item, bool priced)
{
    QStringList cells {QString::number(number), item.designation, item.unit, qty(item.qty)};
    // Both branches add two cells to reach the six columns; without prices the last two stay blank
    // on the page. The formatter is written velmor::number because the parameter `number` hides
    // it.
    if (priced)
        cells << velmor::number(quote.decimals(), item.unitPrice)
              << velmor::number(quote.decimals(), quote.lineAmount(item));
    else
        cells << QString() << QString();
    return cells;
}

} // namespace

QString PdfService::setting(const QString &key)
{
    // Tests for the key, not for a non-empty text: a text kept as empty prints as empty and does
    // not fall back to today's setting.
    if (printedSeller && printedSeller->contains(key))
        return printedSeller->value(key);
    return Settings::instance().get(key);
}

QString PdfService::taxLabel()
{
    // Read through setting(), so a document printed with its kept seller's texts also keeps the
    // tax name it had.
    const QString label = PdfService::setting(QStringLiteral("tax_label"));
    return label.isEmpty() ? QStringLiteral("TVA") : label;
}

QString PdfService::taxText(double percent)
{
    return modeLabel(taxLabel(), AmountMode::percent, percent);
}

// Remembers the seller in force before, so that scopes can nest: an inner one takes over and its
// end brings the outer one back. An empty inner `seller` leaves the outer in force. Only the
// address is kept, so `seller` must outlive this object.
PrintedSeller::PrintedSeller(const SellerTexts &seller)
    : m_outer(printedSeller)
{
    if (!seller.isEmpty())
        printedSeller = &seller;
}

PrintedSeller::~PrintedSeller()
{
    // The pointer belongs to the thread, so the object has to end on the thread that created it,
    // after any created later there.
    printedSeller = m_outer;
}

const PageSetup &PdfService::page()
{
    return kPage;
}

QString PdfService::mentions()
{
    QStringList mentions;
    // Joining only the texts that are set means a lone one carries no separator, and none at all
    // gives an empty string.
    for (const QString &key : {QStringLiteral("company_legal"), QStringLiteral("footer_note")}) {
        if (!PdfService::setting(key).isEmpty())
            mentions << PdfService::setting(key);
    }
    return mentions.join(QStringLiteral("  ·  "));
}

QByteArray PdfService::render(NodePtr body, const DocumentInfo &info)
{
    // Read once here, not for each page. The footer function refers to this local, which holds
    // because the pages are finished before pdf::render() returns.
    const QString left = mentions();
    DocumentInfo document = info;
    // Replaces any creator the caller has put in `info`.
    document.creator = creator();
    return pdf::render(
        pdfTheme(), kPage, std::move(body),
        [&left](int page, int count) { return footer(left, page, count); }, document);
}

QString PdfService::fileName(const QString &what, const QString &clientName)
{
    // Only the client's name goes through this pattern; `what` is used as it comes. "Société
    // Générale" becomes "Soci_t_G_n_rale", the "é" and the space after it making a single "_".
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = what;
    if (!clientName.isEmpty())
        name += QLatin1Char('_') + QString(clientName).replace(outside, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

QImage PdfService::img(const QString &base64, const QSizeF &box, Fit fit)
{
    // Goes through the list version to share its cache. first() has an element to give because the
    // result holds one image per text.
    return imgs({base64}, box, fit).first();
}

QList<QImage> PdfService::imgs(const QStringList &base64, const QSizeF &box, Fit fit)
{
    // Starts as null images, one per text, so an empty text keeps its place in the result and
    // simply stays null.
    QList<QImage> images(base64.size());
    // Large photos take a while each: the ones not yet decoded are decoded side by side.
    std::vector<std::pair<qsizetype, std::future<QImage>>> pending;
    for (qsizetype i = 0; i < base64.size(); ++i) {
        if (base64[i].isEmpty())
            continue;
        // The pointer belongs to the cache, which may delete the image at a later insert, so it is
        // copied at once; QImage shares its pixels, so this is cheap. On a miss,
        // std::launch::async forces a thread of its own, where a deferred call would decode one
        // image after another inside get(). A text listed twice and not yet cached is decoded
        // twice.
        if (const QImage *known = decodedImages().object({base64[i], box, fit}))
            images[i] = *known;
        else
            pending.emplace_back(i,
                                 std::async(std::launch::async, decodeBase64, base64[i], box, fit));
    }
    // The cache is filled here, on the calling thread; the decoding threads only return their
    // image.
    for (auto &[i, decoding] : pending) {
        images[i] = decoding.get();
        // The key holds the text too, at two bytes a character. A 1000 by 800 image of 32-bit
        // pixels with a million characters of text makes 5,200,000 bytes, so 5078 kilobytes and a
        // cost of 5079 with the 1 added below.
        const qsizetype kilobytes = (images[i].sizeInBytes() + base64[i].size() * 2) / 1024;
        // Null results are kept as well, so an unreadable text is not decoded again at each build;
        // the added 1 gives even those a cost. The cache owns the new image and deletes it at once
        // if it alone exceeds the limit, hence a separate copy from the one returned.
        decodedImages().insert({base64[i], box, fit}, new QImage(images[i]), 1 + int(kilobytes));
    }
    return images;
}

NodePtr PdfService::letterhead(const LetterheadStyle &style, const NodePtr &info, qreal width)
{
    const QImage banner
        = img(PdfService::setting(QStringLiteral("banner_b64")), QSizeF(width, 0), Fit::Width);
    // A banner stands in for the logo, name, slogan and contacts, none of which are printed with
    // it. The empty shared space takes the free width of the row and pushes the information to the
    // right margin.
    if (!banner.isNull()) {
        // Kept whole: the information belongs under its banner.
        return box(
            column({image(banner, Fit::Width), gap(8), row({{space(0), Extent::share()}, {info}})}),
            {});
    }
    QList<NodePtr> company {text(PdfService::setting(QStringLiteral("company_name")),
                                 docStyle(style.nameSize, true, doc_colors::brandBlue))};
    const QString slogan = PdfService::setting(QStringLiteral("company_slogan"));
    if (!slogan.isEmpty())
        company << text(slogan, docStyle(8.5, false, doc_colors::sloganRed));
    if (style.gapBeforeContacts > 0)
        company << space(0, style.gapBeforeContacts);
    // Printed in this order; a setting left empty takes no line.
    for (const QString &key :
         {QStringLiteral("company_address"), QStringLiteral("company_phone"),
          QStringLiteral("company_email"), QStringLiteral("company_website")}) {
        const QString line = PdfService::setting(key);
        if (!line.isEmpty())
            company << text(line, docStyle(8.5));
    }
    QList<Item> items;
    const QSizeF logoBox(style.logoSize, style.logoSize);
    const QImage logo = img(PdfService::setting(QStringLiteral("logo_b64")), logoBox, Fit::Contain);
    // The logo and its 10-point space come together or not at all, so without a logo the company's
    // texts start at the left margin.
    if (!logo.isNull())
        items << Item {image(logo, Fit::Contain, logoBox), Extent::fixed(style.logoSize)}
              << Item {space(10), Extent::fixed(10)};
    // The information keeps its natural width and the company's texts wrap in what remains.
    items << Item {column(company), Extent::share()} << Item {info};
    return row(items, Qt::AlignTop);
}

NodePtr PdfService::sigBox(const QString &title, const QString &signature, const QString &seal,
                           const SignatureBoxStyle &style)
{
    // The order matters: the signature is added after the seal and so lies over it. An empty or
    // unreadable image adds no layer, which leaves blank room for signing by hand.
    QList<Layer> layers;
    const QSizeF sealBox(style.sealSize, style.sealSize);
    const QImage sealImage = img(seal, sealBox, Fit::Contain);
    if (!sealImage.isNull())
        layers << Layer {image(sealImage, Fit::Contain, sealBox, 0.85),
                         Qt::AlignTop | Qt::AlignRight, QMarginsF(0, 0, style.sealRight, 0)};
    const QImage signatureImage = img(signature, kSignatureSize, Fit::Contain);
    if (!signatureImage.isNull())
        layers << Layer {image(signatureImage, Fit::Contain, kSignatureSize),
                         Qt::AlignBottom | Qt::AlignLeft};
    BoxStyle frame;
    frame.padding = QMarginsF(6, 6, 6, 6);
    frame.borderWidth = 0.6;
    frame.borderColor = doc_colors::gridGrey;
    frame.radius = 4;
    // At a width of 220 the padding leaves 208. A seal of 84 set 10 from the right covers 114 to
    // 198 and the signature box covers 0 to 140, so the two may overlap by some 26 points.
    frame.width = style.width;
    frame.height = kSignatureBoxHeight;
    // The title takes its own height and the drawing area shares in the rest. Whatever reaches
    // beyond that area is clipped.
    return box(column({Item {text(title, docStyle(9, true))},
                       Item {stack(layers, true), Extent::share()}}),
               frame);
}

NodePtr PdfService::footer(const QString &left, int page, int pageCount)
{
    const TextStyle small = docStyle(7.5, false, doc_colors::footerGrey);
    TextStyle counter = small;
    counter.align = Qt::AlignRight;
    // The counter keeps its natural width and the mentions get the rest, so long mentions wrap
    // without touching it. With no mentions the empty text still fills its share and holds the
    // counter at the right.
    return column({gap(8), rule(0.6, doc_colors::brandBlue), gap(4),
                   row({{text(left, small), Extent::share()},
                        {space(12), Extent::fixed(12)},
                        {text(QStringLiteral("Page %1/%2").arg(page).arg(pageCount), counter)}},
                       Qt::AlignVCenter)});
}

NodePtr PdfService::sectionLabel(const QString &text, qreal size)
{
    return pdf::text(text, docStyle(size, true, doc_colors::brandBlue));
}

NodePtr PdfService::infoColumn(const QString &title, qreal titleSize, const QString &number,
                               const QStringList &lines)
{
    const Qt::Alignment right = Qt::AlignRight;
    // Each text is right-aligned, so in a row that gives this column its natural width the lines
    // end together at the edge of the widest.
    QList<NodePtr> column {text(title, docStyle(titleSize, true, doc_colors::brandBlue, right))};
    if (!number.isEmpty())
        column << text(QStringLiteral("N° ") + number, docStyle(10, true, Qt::black, right));
    for (const QString &line : lines)
        column << text(line, docStyle(9, false, Qt::black, right));
    // Written pdf::column because the local list hides the builder.
    return pdf::column(column);
}

NodePtr PdfService::subjectAndParty(const Quote &quote, const QString &party)
{
    // An empty block, not a missing one, so that the shared width still holds the party box at the
    // right.
    NodePtr subject = space(0);
    if (!quote.subject.isEmpty())
        subject = column({text(QStringLiteral("OBJET"), docStyle(8.5, true, doc_colors::brandBlue)),
                          text(quote.subject, docStyle(10))});
    // The name line is printed even without a name, as a dash, whereas the contact lines below are
    // dropped when empty.
    QList<NodePtr> lines {
        text(party, docStyle(8.5, true, doc_colors::brandBlue)),
        text(quote.clientName.isEmpty() ? QStringLiteral("–") : quote.clientName,
             docStyle(10, true)),
    };
    for (const QString &line : {quote.clientAddress, quote.clientPhone, quote.clientEmail}) {
        if (!line.isEmpty())
            lines << text(line, docStyle(9));
    }
    BoxStyle frame;
    frame.padding = QMarginsF(8, 8, 8, 8);
    frame.borderWidth = 0.8;
    frame.borderColor = doc_colors::brandBlue;
    frame.radius = 4;
    // The same 230 as the extent in the row below; the two have to change together. The subject is
    // left 285.28 of the 531.28 points.
    frame.width = 230;
    return row({{subject, Extent::share()},
                {space(16), Extent::fixed(16)},
                {box(column(lines), frame), Extent::fixed(230)}});
}

NodePtr PdfService::lineTable(const Quote &quote, bool priced)
{
    QList<QStringList> rows;
    for (const QuoteItem &item : quote.items) {
        // Numbered by the rows kept so far, not by the place in the quote: with the second of
        // three items empty, the others are 1 and 2.
        if (!item.isEmpty())
            rows << lineCells(quote, int(rows.size()) + 1, item, priced);
    }
    return textTable(lineColumns(quote.currency, priced), rows);
}

NodePtr PdfService::textTable(const QList<DocColumn> &columns, const QList<QStringList> &rows)
{
    QList<Extent> widths;
    TableRow header {{}, doc_colors::brandBlue};
    for (const DocColumn &column : columns) {
        widths << column.width;
        header.cells << TableCell {
            text(column.header, docStyle(9, true, doc_colors::white, column.align))};
    }
    QList<TableRow> lines {header};
    for (const QStringList &texts : rows) {
        // The header is already in the list, so the first row sees a size of 1 and stays plain,
        // and the second sees 2 and is striped.
        TableRow line {{}, lines.size() % 2 == 0 ? doc_colors::stripe : QColor()};
        // Needs at least as many texts in each row as there are columns, since they are read by
        // index; further texts are ignored.
        for (qsizetype c = 0; c < columns.size(); ++c)
            line.cells << TableCell {
                text(texts[c], docStyle(9, false, Qt::black, columns[c].align))};
        lines << line;
    }
    return table(widths, lines, QMarginsF(4, 3.5, 4, 3.5), {0.5, doc_colors::gridGrey});
}

QList<NodePtr> PdfService::totalLines(const Quote &quote)
{
    const Quote &q = quote;
    // Decides the wording as well as the tax line: "HT" and "TTC" appear only on a quote with tax.
    const bool taxed = q.taxPercent > 0;
    const auto amount = [&q](double value) { return money(value, q.currency); };
    QList<NodePtr> lines {
        totalLine(QStringLiteral("Total matériels et fournitures"), amount(q.materials()))};
    // This line, like those of contingency and discount, depends on the value entered, not on the
    // amount worked out from it.
    if (q.laborValue > 0)
        lines << totalLine(modeLabel(QStringLiteral("Main-d'œuvre"), q.laborMode, q.laborValue),
                           amount(q.labor()));
    if (q.contingencyValue > 0)
        lines << totalLine(
            modeLabel(QStringLiteral("Imprévus"), q.contingencyMode, q.contingencyValue),
            amount(q.contingency()));
    lines << totalLine(taxed ? QStringLiteral("Sous-total HT") : QStringLiteral("Sous-total"),
                       amount(q.subtotal()), false, true);
    // "Net HT" needs both a discount and a tax. A taxed quote with labour and a discount prints
    // seven lines: materials, labour, Sous-total HT, Remise, Net HT, tax, TOTAL TTC. With none of
    // the options three remain: materials, Sous-total, TOTAL.
    if (q.discountValue > 0) {
        lines << totalLine(modeLabel(QStringLiteral("Remise"), q.discountMode, q.discountValue),
                           QStringLiteral("- ") + amount(q.discount()));
        if (taxed)
            lines << totalLine(QStringLiteral("Net HT"), amount(q.net()), false, true);
    }
    if (taxed)
        lines << totalLine(taxText(q.taxPercent), amount(q.tax()));
    lines << totalLine(taxed ? QStringLiteral("TOTAL TTC") : QStringLiteral("TOTAL"),
                       amount(q.total()), true);
    return lines;
}

NodePtr PdfService::totalLine(const QString &label, const QString &value, bool strong, bool sub)
{
    const qreal size = strong ? 11 : 9.5;
    const QColor color = strong ? doc_colors::white : QColor(Qt::black);
    BoxStyle line;
    line.padding = QMarginsF(6, 3.5, 6, 3.5);
    // `strong` wins when both flags are set. A plain line gets an invalid colour, which means no
    // background.
    line.background = strong ? doc_colors::brandBlue : sub ? doc_colors::stripe : QColor();
    const NodePtr texts = row({{text(label, docStyle(size, strong || sub, color)), Extent::share()},
                               {text(value, docStyle(size, true, color, Qt::AlignRight))}},
                              Qt::AlignVCenter);
    // Each line brings its own rule, so a block of them needs no separators.
    return column({box(texts, line), rule(0.5, doc_colors::ruleGrey)});
}

NodePtr PdfService::totalsBlock(const QList<NodePtr> &lines)
{
    return row({{space(0), Extent::share()}, {column(lines), Extent::fixed(270)}});
}

NodePtr PdfService::signatures(const QString &left, const QString &right, const QString &signature)
{
    // Width, seal size and space to the right of the seal, in that order. Two boxes take 440 of
    // the 531.28 points and leave 91.28 between them.
    const SignatureBoxStyle box {220, 84, 10};
    QList<Item> boxes {{sigBox(left, PdfService::setting(QStringLiteral("signature_b64")),
                               PdfService::setting(QStringLiteral("stamp_b64")), box)},
                       {space(0), Extent::share()}};
    // The other party's box gets no seal. Without a title for it, the shared space still keeps the
    // company's box at the left.
    if (!right.isEmpty())
        boxes << Item {sigBox(right, signature, {}, box)};
    return row(boxes, Qt::AlignTop);
}

} // namespace velmor
