#include "pdf_service.h"

#include "currencies.h"
#include "format.h"
#include "settings.h"
#include "sharer.h"
#include "standard_dirs.h"

#include <QCache>
#include <QDir>
#include <QRegularExpression>

#include <future>
#include <optional>
#include <vector>

namespace velmor {

using namespace pdf;

namespace {

const PageSetup kPage {{595.28, 841.89}, QMarginsF(32, 28, 32, 34)};
const QSizeF kSignatureSize(140, 56);
constexpr qreal kSignatureBoxHeight = 110;

QString setting(const QString &key)
{
    return Settings::instance().get(key);
}

TextStyle style(qreal size, bool bold = false, const QColor &color = Qt::black,
                Qt::Alignment align = Qt::AlignLeft)
{
    return {size, bold, color, align};
}

// What changes with the kind of document.
struct Kind
{
    QString title;
    qreal titleSize = 16;
    bool validity = false;
    bool currency = true;
    QString party = QStringLiteral("CLIENT");
    bool priced = true; // the priced line table, totals and payment terms
    QString leftSignature = QStringLiteral("Pour l'entreprise");
    QString rightSignature = QStringLiteral("Bon pour accord – le client");
};

Kind kindOf(DocType doc)
{
    Kind kind;
    switch (doc) {
    case DocType::quote:
        kind.title = QStringLiteral("DEVIS");
        kind.titleSize = 22;
        kind.validity = true;
        break;
    case DocType::proforma:
        kind.title = QStringLiteral("FACTURE PROFORMA");
        kind.validity = true;
        break;
    case DocType::purchaseOrder:
        kind.title = QStringLiteral("BON DE COMMANDE");
        kind.party = QStringLiteral("FOURNISSEUR");
        kind.rightSignature = QStringLiteral("Accusé de réception du fournisseur");
        break;
    case DocType::deliveryNote:
        kind.title = QStringLiteral("BON DE LIVRAISON");
        kind.currency = false;
        kind.priced = false;
        kind.leftSignature = QStringLiteral("Livré par");
        kind.rightSignature = QStringLiteral("Reçu par (nom, date et signature)");
        break;
    }
    return kind;
}

// Images as decoded for a place in a document. The company's images are the
// same in every document, and a document is often built twice in a row
// (previewed, then shared): each is decoded once while it stays in use.
struct ImageKey
{
    QString base64;
    QSizeF box;
    Fit fit;
    bool operator==(const ImageKey &other) const = default;
};

size_t qHash(const ImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.base64, key.box.width(), key.box.height(), int(key.fit));
}

QCache<ImageKey, QImage> &decodedImages()
{
    static QCache<ImageKey, QImage> images(64 * 1024); // kilobytes of pixels and texts
    return images;
}

QImage decodeBase64(const QString &base64, const QSizeF &box, Fit fit)
{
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
    if (mode != AmountMode::percent)
        return label;
    return label + QStringLiteral(" (") + pct(value) + QStringLiteral(" %)");
}

// One line of the totals block; `strong` is the grand total, `sub` a sub-total.
NodePtr totalLine(const QString &label, const QString &value, bool strong = false, bool sub = false)
{
    const qreal size = strong ? 11 : 9.5;
    const QColor color = strong ? doc_colors::white : QColor(Qt::black);
    BoxStyle line;
    line.padding = QMarginsF(6, 3.5, 6, 3.5);
    line.background = strong ? doc_colors::brandBlue : sub ? doc_colors::stripe : QColor();
    const NodePtr texts = row({{text(label, style(size, strong || sub, color)), Extent::share()},
                               {text(value, style(size, true, color, Qt::AlignRight))}},
                              Qt::AlignVCenter);
    return column({box(texts, line), rule(0.5, doc_colors::ruleGrey)});
}

struct Column
{
    QString header;
    Extent width;
    Qt::Alignment align = Qt::AlignLeft;
};

// The quote laid out as one kind of document.
class QuoteDocument
{
public:
    QuoteDocument(const Quote &quote, DocType doc)
        : m_quote(quote)
        , m_doc(doc)
        , m_kind(kindOf(doc))
        , m_decimals(currencyOf(quote.currency).decimals)
    {
    }

    NodePtr body() const
    {
        QList<Item> items {
            {PdfService::letterhead({72, 16, 4}, info(), kPage.contentWidth())},
            {gap(14)},
            {subjectAndParty()},
            {gap(12)},
            {PdfService::sectionLabel(QStringLiteral("MATÉRIELS ET FOURNITURES"), 9), {}, true},
            {gap(4), {}, true},
            {lineTable()},
            {gap(8)},
        };
        if (m_kind.priced)
            items << Item {row({{space(0), Extent::share()}, {totals(), Extent::fixed(270)}})};
        items << Item {gap(12)};
        if (!m_quote.notes.isEmpty()) {
            items << Item {PdfService::sectionLabel(QStringLiteral("Observations"), 9), {}, true}
                  << Item {text(m_quote.notes, style(9))} << Item {gap(8)};
        }
        const QString terms = setting(QStringLiteral("payment_terms"));
        if (!terms.isEmpty() && m_kind.priced) {
            items << Item {PdfService::sectionLabel(QStringLiteral("Conditions de paiement"), 9),
                           {},
                           true}
                  << Item {text(terms, style(9))};
        }
        items << Item {gap(16)} << Item {signatures()};
        return column(items);
    }

private:
    NodePtr info() const
    {
        const Qt::Alignment right = Qt::AlignRight;
        QList<NodePtr> lines {
            text(m_kind.title, style(m_kind.titleSize, true, doc_colors::brandBlue, right)),
            text(QStringLiteral("N° ") + PdfService::docNumber(m_quote, m_doc),
                 style(10, true, Qt::black, right)),
            text(QStringLiteral("Date : ") + fmtDate(m_quote.date),
                 style(9, false, Qt::black, right)),
        };
        if (m_kind.validity)
            lines << text(QStringLiteral("Valable jusqu'au : ")
                              + fmtDate(m_quote.date.addDays(m_quote.validityDays)),
                          style(9, false, Qt::black, right));
        if (m_kind.currency)
            lines << text(QStringLiteral("Devise : ") + m_quote.currency,
                          style(9, false, Qt::black, right));
        return column(lines);
    }

    NodePtr subjectAndParty() const
    {
        NodePtr subject = space(0);
        if (!m_quote.subject.isEmpty())
            subject
                = column({text(QStringLiteral("OBJET"), style(8.5, true, doc_colors::brandBlue)),
                          text(m_quote.subject, style(10))});
        QList<NodePtr> party {
            text(m_kind.party, style(8.5, true, doc_colors::brandBlue)),
            text(m_quote.clientName.isEmpty() ? QStringLiteral("–") : m_quote.clientName,
                 style(10, true)),
        };
        for (const QString &line :
             {m_quote.clientAddress, m_quote.clientPhone, m_quote.clientEmail}) {
            if (!line.isEmpty())
                party << text(line, style(9));
        }
        BoxStyle frame;
        frame.padding = QMarginsF(8, 8, 8, 8);
        frame.borderWidth = 0.8;
        frame.borderColor = doc_colors::brandBlue;
        frame.radius = 4;
        frame.width = 230;
        return row({{subject, Extent::share()},
                    {space(16), Extent::fixed(16)},
                    {box(column(party), frame), Extent::fixed(230)}});
    }

    QList<Column> columns() const
    {
        const Qt::Alignment right = Qt::AlignRight;
        if (!m_kind.priced)
            return {{QStringLiteral("N°"), Extent::fixed(24)},
                    {QStringLiteral("Désignation"), Extent::share(5)},
                    {QStringLiteral("Unité"), Extent::fixed(38)},
                    {QStringLiteral("Qté commandée"), Extent::fixed(60), right},
                    {QStringLiteral("Qté livrée"), Extent::fixed(54), right},
                    {QStringLiteral("Observations"), Extent::share(2.2)}};
        return {{QStringLiteral("N°"), Extent::fixed(24)},
                {QStringLiteral("Désignation"), Extent::share()},
                {QStringLiteral("Unité"), Extent::fixed(38)},
                {QStringLiteral("Qté"), Extent::fixed(36), right},
                {QStringLiteral("P.U. (%1)").arg(m_quote.currency), Extent::fixed(74), right},
                {QStringLiteral("Montant (%1)").arg(m_quote.currency), Extent::fixed(84), right}};
    }

    QStringList cells(int number, const QuoteItem &item) const
    {
        QStringList cells {QString::number(number), item.designation, item.unit, qty(item.qty)};
        if (m_kind.priced)
            cells << velmor::number(m_decimals, item.unitPrice)
                  << velmor::number(m_decimals, m_quote.lineAmount(item));
        else
            cells << QString() << QString();
        return cells;
    }

    NodePtr lineTable() const
    {
        const QList<Column> columns = this->columns();
        QList<Extent> widths;
        TableRow header {{}, doc_colors::brandBlue};
        for (const Column &column : columns) {
            widths << column.width;
            header.cells << TableCell {
                text(column.header, style(9, true, doc_colors::white, column.align))};
        }
        QList<TableRow> rows {header};
        int printed = 0;
        for (const QuoteItem &item : m_quote.items) {
            if (item.isEmpty())
                continue;
            ++printed;
            TableRow line {{}, printed % 2 == 0 ? doc_colors::stripe : QColor()};
            const QStringList texts = cells(printed, item);
            for (qsizetype c = 0; c < columns.size(); ++c)
                line.cells << TableCell {
                    text(texts[c], style(9, false, Qt::black, columns[c].align))};
            rows << line;
        }
        return table(widths, rows, QMarginsF(4, 3.5, 4, 3.5), {0.5, doc_colors::gridGrey});
    }

    QString amount(double value) const
    {
        return velmor::number(m_decimals, value) + QLatin1Char(' ') + m_quote.currency;
    }

    NodePtr totals() const
    {
        const Quote &q = m_quote;
        const bool taxed = q.taxPercent > 0;
        QList<NodePtr> lines {
            totalLine(QStringLiteral("Total matériels et fournitures"), amount(q.materials()))};
        if (q.laborValue > 0)
            lines << totalLine(modeLabel(QStringLiteral("Main-d'œuvre"), q.laborMode, q.laborValue),
                               amount(q.labor()));
        if (q.contingencyValue > 0)
            lines << totalLine(
                modeLabel(QStringLiteral("Imprévus"), q.contingencyMode, q.contingencyValue),
                amount(q.contingency()));
        lines << totalLine(taxed ? QStringLiteral("Sous-total HT") : QStringLiteral("Sous-total"),
                           amount(q.subtotal()), false, true);
        if (q.discountValue > 0) {
            lines << totalLine(modeLabel(QStringLiteral("Remise"), q.discountMode, q.discountValue),
                               QStringLiteral("- ") + amount(q.discount()));
            if (taxed)
                lines << totalLine(QStringLiteral("Net HT"), amount(q.net()), false, true);
        }
        if (taxed)
            lines << totalLine(
                Settings::instance().get(QStringLiteral("tax_label"), QStringLiteral("TVA"))
                    + QStringLiteral(" (") + pct(q.taxPercent) + QStringLiteral(" %)"),
                amount(q.tax()));
        lines << totalLine(taxed ? QStringLiteral("TOTAL TTC") : QStringLiteral("TOTAL"),
                           amount(q.total()), true);
        return column(lines);
    }

    NodePtr signatures() const
    {
        const SignatureBoxStyle box {220, 84, 10};
        return row(
            {{PdfService::sigBox(m_kind.leftSignature, setting(QStringLiteral("signature_b64")),
                                 setting(QStringLiteral("stamp_b64")), box)},
             {space(0), Extent::share()},
             {PdfService::sigBox(m_kind.rightSignature, m_quote.clientSignature, {}, box)}},
            Qt::AlignTop);
    }

    const Quote &m_quote;
    DocType m_doc;
    Kind m_kind;
    int m_decimals;
};

} // namespace

QString PdfService::docNumber(const Quote &quote, DocType doc)
{
    const QString kindPrefix = prefix(doc);
    return kindPrefix.isEmpty() ? quote.number : kindPrefix + QLatin1Char('-') + quote.number;
}

QString PdfService::fileName(const Quote &quote, DocType doc)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = label(doc).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_')
        + docNumber(quote, doc);
    if (!quote.clientName.isEmpty())
        name += QLatin1Char('_') + QString(quote.clientName).replace(outside, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

QString PdfService::saveToFile(const QString &name, const QByteArray &bytes,
                               const StandardDirs &dirs)
{
    QString base = dirs.documents();
    if (base.isEmpty())
        base = dirs.temporary();
    if (base.isEmpty())
        throw std::runtime_error("Aucun dossier où enregistrer le document.");
    // The name comes from the quote's number and client: it must not lead
    // out of the folder (':' names a drive or a stream on Windows).
    QString safe = name;
    for (const QString &unsafe : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(":")})
        safe.replace(unsafe, QStringLiteral("_"));
    safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return writeIntoFolder(QDir(base).filePath(QStringLiteral("Velmor")), safe, bytes);
}

QString PdfService::saveToFile(const QString &name, const QByteArray &bytes)
{
    return saveToFile(name, bytes, QtStandardDirs());
}

Theme PdfService::pdfTheme()
{
    static std::optional<Theme> theme;
    if (!theme)
        theme = Theme::load(QStringLiteral(":/assets/fonts/LiberationSans-Regular.ttf"),
                            QStringLiteral(":/assets/fonts/LiberationSans-Bold.ttf"));
    return *theme;
}

QByteArray PdfService::build(const Quote &quote, DocType doc)
{
    const Theme theme = pdfTheme();
    QStringList mentions;
    for (const QString &key : {QStringLiteral("company_legal"), QStringLiteral("footer_note")}) {
        if (!setting(key).isEmpty())
            mentions << setting(key);
    }
    const QString left = mentions.join(QStringLiteral("  ·  "));
    DocumentInfo info {label(doc) + QLatin1Char(' ') + docNumber(quote, doc),
                       setting(QStringLiteral("company_name")), creator(), std::nullopt};
    if (quote.date.isValid())
        info.created = quote.date;
    return render(
        theme, kPage, QuoteDocument(quote, doc).body(),
        [&left](int page, int count) { return footer(left, page, count); }, info);
}

QImage PdfService::img(const QString &base64, const QSizeF &box, Fit fit)
{
    return imgs({base64}, box, fit).first();
}

QList<QImage> PdfService::imgs(const QStringList &base64, const QSizeF &box, Fit fit)
{
    QList<QImage> images(base64.size());
    // Large photos take a while each: the ones not yet decoded are decoded side by side.
    std::vector<std::pair<qsizetype, std::future<QImage>>> pending;
    for (qsizetype i = 0; i < base64.size(); ++i) {
        if (base64[i].isEmpty())
            continue;
        if (const QImage *known = decodedImages().object({base64[i], box, fit}))
            images[i] = *known;
        else
            pending.emplace_back(i,
                                 std::async(std::launch::async, decodeBase64, base64[i], box, fit));
    }
    for (auto &[i, decoding] : pending) {
        images[i] = decoding.get();
        const qsizetype kilobytes = (images[i].sizeInBytes() + base64[i].size() * 2) / 1024;
        decodedImages().insert({base64[i], box, fit}, new QImage(images[i]), 1 + int(kilobytes));
    }
    return images;
}

NodePtr PdfService::letterhead(const LetterheadStyle &style, const NodePtr &info, qreal width)
{
    const QImage banner = img(setting(QStringLiteral("banner_b64")), QSizeF(width, 0), Fit::Width);
    if (!banner.isNull()) {
        // Kept whole: the information belongs under its banner.
        return box(
            column({image(banner, Fit::Width), gap(8), row({{space(0), Extent::share()}, {info}})}),
            {});
    }
    QList<NodePtr> company {text(setting(QStringLiteral("company_name")),
                                 velmor::style(style.nameSize, true, doc_colors::brandBlue))};
    const QString slogan = setting(QStringLiteral("company_slogan"));
    if (!slogan.isEmpty())
        company << text(slogan, velmor::style(8.5, false, doc_colors::sloganRed));
    if (style.gapBeforeContacts > 0)
        company << space(0, style.gapBeforeContacts);
    for (const QString &key :
         {QStringLiteral("company_address"), QStringLiteral("company_phone"),
          QStringLiteral("company_email"), QStringLiteral("company_website")}) {
        const QString line = setting(key);
        if (!line.isEmpty())
            company << text(line, velmor::style(8.5));
    }
    QList<Item> items;
    const QSizeF logoBox(style.logoSize, style.logoSize);
    const QImage logo = img(setting(QStringLiteral("logo_b64")), logoBox, Fit::Contain);
    if (!logo.isNull())
        items << Item {image(logo, Fit::Contain, logoBox), Extent::fixed(style.logoSize)}
              << Item {space(10), Extent::fixed(10)};
    items << Item {column(company), Extent::share()} << Item {info};
    return row(items, Qt::AlignTop);
}

NodePtr PdfService::sigBox(const QString &title, const QString &signature, const QString &seal,
                           const SignatureBoxStyle &style)
{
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
    frame.width = style.width;
    frame.height = kSignatureBoxHeight;
    return box(column({Item {text(title, velmor::style(9, true))},
                       Item {stack(layers, true), Extent::share()}}),
               frame);
}

NodePtr PdfService::footer(const QString &left, int page, int pageCount)
{
    const TextStyle small = style(7.5, false, doc_colors::footerGrey);
    TextStyle counter = small;
    counter.align = Qt::AlignRight;
    return column({gap(8), rule(0.6, doc_colors::brandBlue), gap(4),
                   row({{text(left, small), Extent::share()},
                        {space(12), Extent::fixed(12)},
                        {text(QStringLiteral("Page %1/%2").arg(page).arg(pageCount), counter)}},
                       Qt::AlignVCenter)});
}

NodePtr PdfService::sectionLabel(const QString &text, qreal size)
{
    return pdf::text(text, style(size, true, doc_colors::brandBlue));
}

} // namespace velmor
