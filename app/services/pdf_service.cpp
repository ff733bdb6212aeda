/*
 * Turns a quote into the bytes of a PDF document and, as a separate step, saves such bytes to
 * disk. kindOf() settles what the type of document changes; QuoteDocument stacks the shared blocks
 * into one column accordingly, and build() passes that column to render() with the title, company
 * and date. The blocks read the seller's texts while the column is being built, so a PrintedSeller
 * has to be in place before build() is called.
 */
#include "pdf_service.h"

#include "format.h"
#include "settings.h"
#include "sharer.h"
#include "standard_dirs.h"

#include <QDir>

#include <optional>

namespace velmor {

using namespace pdf;

namespace {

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

// Starts from the defaults of Kind, so each case sets only what differs.
Kind kindOf(DocType doc)
{
    Kind kind;
    // A type without a case here would print with the defaults and an empty title.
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
    // Without currency and prices, the currency line, the amounts, the totals and the payment
    // terms all disappear.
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

// The quote laid out as one kind of document.
class QuoteDocument
{
public:
    QuoteDocument(const Quote &quote, DocType doc)
        : m_quote(quote)
        , m_doc(doc)
        , m_kind(kindOf(doc))
    {
    }

    NodePtr body() const
    {
        // The third value of an item is keepWithNext. The section label and the gap after it both
        // set it, which ties them to the table so that a label is not left alone at the foot of a
        // page.
        QList<Item> items {
            {PdfService::letterhead({72, 16, 4}, info(), PdfService::page().contentWidth())},
            {gap(14)},
            {PdfService::subjectAndParty(m_quote, m_kind.party)},
            {gap(12)},
            {PdfService::sectionLabel(QStringLiteral("MATÉRIELS ET FOURNITURES"), 9), {}, true},
            {gap(4), {}, true},
            {PdfService::lineTable(m_quote, m_kind.priced)},
            {gap(8)},
        };
        if (m_kind.priced)
            items << Item {PdfService::totalsBlock(PdfService::totalLines(m_quote))};
        items << Item {gap(12)};
        if (!m_quote.notes.isEmpty()) {
            items << Item {PdfService::sectionLabel(QStringLiteral("Observations"), 9), {}, true}
                  << Item {text(m_quote.notes, docStyle(9))} << Item {gap(8)};
        }
        const QString terms = PdfService::setting(QStringLiteral("payment_terms"));
        if (!terms.isEmpty() && m_kind.priced) {
            items << Item {PdfService::sectionLabel(QStringLiteral("Conditions de paiement"), 9),
                           {},
                           true}
                  << Item {text(terms, docStyle(9))};
        }
        items << Item {gap(16)}
              << Item {PdfService::signatures(m_kind.leftSignature, m_kind.rightSignature,
                                              m_quote.clientSignature)};
        return column(items);
    }

private:
    NodePtr info() const
    {
        QStringList lines {QStringLiteral("Date : ") + fmtDate(m_quote.date)};
        // Dated 20 January and valid for 30 days, a quote prints 19 February.
        if (m_kind.validity)
            lines << QStringLiteral("Valable jusqu'au : ")
                    + fmtDate(m_quote.date.addDays(m_quote.validityDays));
        if (m_kind.currency)
            lines << QStringLiteral("Devise : ") + m_quote.currency;
        return PdfService::infoColumn(m_kind.title, m_kind.titleSize,
                                      PdfService::docNumber(m_quote, m_doc), lines);
    }

    // A reference, so the quote must outlive this object; build() uses it within a single
    // expression.
    const Quote &m_quote;
    DocType m_doc;
    Kind m_kind;
};

} // namespace

QString PdfService::docNumber(const Quote &quote, DocType doc)
{
    // With the prefix "PF", number DEV-2025-0007 becomes PF-DEV-2025-0007.
    const QString kindPrefix = prefix(doc);
    return kindPrefix.isEmpty() ? quote.number : kindPrefix + QLatin1Char('-') + quote.number;
}

QString PdfService::fileName(const Quote &quote, DocType doc)
{
    // The number goes in unchanged: a slash in it is dealt with only by saveToFile().
    return fileName(label(doc).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_')
                        + docNumber(quote, doc),
                    quote.clientName);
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
    // Runs after the separators are replaced: "../a" becomes ".._a" and then "___a".
    safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return writeIntoFolder(QDir(base).filePath(QStringLiteral("Velmor")), safe, bytes);
}

QString PdfService::saveToFile(const QString &name, const QByteArray &bytes)
{
    return saveToFile(name, bytes, QtStandardDirs());
}

Theme PdfService::pdfTheme()
{
    // Filled only once both fonts are loaded. If loading throws it stays empty, and the next call
    // tries again.
    static std::optional<Theme> theme;
    if (!theme)
        theme = Theme::load(QStringLiteral(":/assets/fonts/LiberationSans-Regular.ttf"),
                            QStringLiteral(":/assets/fonts/LiberationSans-Bold.ttf"));
    return *theme;
}

QByteArray PdfService::build(const Quote &quote, DocType doc)
{
    DocumentInfo info {label(doc) + QLatin1Char(' ') + docNumber(quote, doc),
                       PdfService::setting(QStringLiteral("company_name"))};
    // Taken from the quote, not from the clock; without a valid date the file carries no creation
    // date.
    if (quote.date.isValid())
        info.created = quote.date;
    return render(QuoteDocument(quote, doc).body(), info);
}

} // namespace velmor
