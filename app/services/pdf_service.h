#pragma once

#include "main.h"
#include "models.h"
#include "models_invoice.h"
#include "pdf_layout.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace velmor {

class StandardDirs;

// The colours every printed document uses.
namespace doc_colors {
inline const QColor brandBlue {0x0D, 0x3B, 0x8C};
inline const QColor stripe {0xF1, 0xF4, 0xFA};
inline const QColor gridGrey {0xBD, 0xBD, 0xBD};
inline const QColor ruleGrey {0xE0, 0xE0, 0xE0};
inline const QColor sloganRed {0xD3, 0x2F, 0x2F};
inline const QColor footerGrey {0x5F, 0x6B, 0x7A};
inline const QColor white {0xFF, 0xFF, 0xFF};
} // namespace doc_colors

// A text style of the documents.
inline pdf::TextStyle docStyle(qreal size, bool bold = false, const QColor &color = Qt::black,
                               Qt::Alignment align = Qt::AlignLeft)
{
    return {size, bold, color, align};
}

// A column of a document's table: its header, width and alignment.
struct DocColumn
{
    QString header;
    pdf::Extent width;
    Qt::Alignment align = Qt::AlignLeft;
};

// The measures in which the letterheads of the quote and site documents differ.
struct LetterheadStyle
{
    qreal logoSize;
    qreal nameSize;
    qreal gapBeforeContacts;
};

// The measures in which the signature boxes of the documents differ.
struct SignatureBoxStyle
{
    qreal width;
    qreal sealSize;
    qreal sealRight; // space between the seal and the right of the drawing area
};

// The quote documents (quote, proforma, purchase order, delivery note), their
// numbers and file names, the saved copies, and what all documents share:
// fonts, colours, letterhead, signature boxes, footer. Documents are built
// from the settings store and the records given; nothing else is read.
class VELMOR_APP_EXPORT PdfService
{
public:
    // The program named as the documents' creator.
    static QString creator() { return QStringLiteral("Velmor Devis"); }

    // The quote's number, or the kind's prefix, "-" and the quote's number.
    static QString docNumber(const Quote &quote, DocType doc);
    // E.g. Facture_proforma_PF-DEV-2025-0007_Jean_Dupont.pdf.
    static QString fileName(const Quote &quote, DocType doc);
    // `what`, then the client's name when there is one, with every run of
    // characters other than ASCII letters and digits made one "_", and ".pdf".
    static QString fileName(const QString &what, const QString &clientName);

    // Writes the bytes to `name` in the "Velmor" folder of the documents
    // folder (of the temporary folder when there is none), replacing a file of
    // that name, and gives the full path. Path separators and ".." in the name
    // become "_", so the file always lands in that folder. Throws
    // std::runtime_error when the folder or the file cannot be written.
    static QString saveToFile(const QString &name, const QByteArray &bytes,
                              const StandardDirs &dirs);
    static QString saveToFile(const QString &name, const QByteArray &bytes);

    // The two Liberation Sans faces, loaded on first use and kept. Throws
    // std::runtime_error when a font cannot be loaded.
    static pdf::Theme pdfTheme();

    // The PDF file of the quote as document `doc`. Throws pdf::LayoutError when
    // a block that cannot break over pages is taller than a page.
    static QByteArray build(const Quote &quote, DocType doc);

    // Shared by the documents.

    // A setting as the documents print it: the seller's text kept with the
    // document being printed (PrintedSeller), else the stored setting.
    static QString setting(const QString &key);
    // The name of the tax printed in the totals: "TVA" unless set.
    static QString taxLabel();
    // The tax's line in the totals: "TVA (16 %)".
    static QString taxText(double percent);
    // The page of the quote and invoice documents.
    static const pdf::PageSetup &page();
    // What the bottom of every page says of the company: its legal mentions
    // and its footer note, the ones set.
    static QString mentions();
    // Lays `body` out on page() with the footer of mentions() and gives the
    // PDF bytes; the creator is the program.
    static QByteArray render(pdf::NodePtr body, const pdf::DocumentInfo &info);

    // The image of a Base64 text, decoded for printing in `box`; a null image
    // when the text is empty, not Base64 or not an image.
    static QImage img(const QString &base64, const QSizeF &box, pdf::Fit fit);
    // img() of each text, in their order.
    static QList<QImage> imgs(const QStringList &base64, const QSizeF &box, pdf::Fit fit);
    // The banner across the page (when the `banner_b64` setting is an image) and
    // the information column under it against the right margin; otherwise the
    // logo, the company column and the information column in one row.
    static pdf::NodePtr letterhead(const LetterheadStyle &style, const pdf::NodePtr &info,
                                   qreal width);
    // A framed box of fixed height: the title, and under it a drawing area with
    // the seal (Base64 image) against its top right and the signature in its
    // bottom left, over the seal.
    static pdf::NodePtr sigBox(const QString &title, const QString &signature, const QString &seal,
                               const SignatureBoxStyle &style);
    // The rule and the row under it: `left` and "Page i/n".
    static pdf::NodePtr footer(const QString &left, int page, int pageCount);
    // A section label: bold, brand blue.
    static pdf::NodePtr sectionLabel(const QString &text, qreal size);

    // The column against the right of the letterhead: the document's title,
    // "N° `number`" (unless it is empty) and `lines` under it.
    static pdf::NodePtr infoColumn(const QString &title, qreal titleSize, const QString &number,
                                   const QStringList &lines);
    // The quote's subject on the left (when it has one) and, framed on the
    // right, `party` over the client's name, address, phone and e-mail.
    static pdf::NodePtr subjectAndParty(const Quote &quote, const QString &party);
    // The table of the quote's non-empty lines, numbered; priced
    // (unit price and amount, by the totals rule) or with the quantities only.
    static pdf::NodePtr lineTable(const Quote &quote, bool priced);
    // A table of texts under a header row in brand blue, every other row striped.
    static pdf::NodePtr textTable(const QList<DocColumn> &columns, const QList<QStringList> &rows);
    // The quote's totals, from the materials to the grand total, by the totals rule.
    static QList<pdf::NodePtr> totalLines(const Quote &quote);
    // One line of a totals block; `strong` is a grand total, `sub` a sub-total.
    static pdf::NodePtr totalLine(const QString &label, const QString &value, bool strong = false,
                                  bool sub = false);
    // A block of total lines against the right margin.
    static pdf::NodePtr totalsBlock(const QList<pdf::NodePtr> &lines);
    // The company's signature box (its signature and stamp) on the left and,
    // unless `right` is empty, the other party's on the right with `signature`.
    static pdf::NodePtr signatures(const QString &left, const QString &right,
                                   const QString &signature);
};

// While it lives, the documents built on its thread print the seller's texts
// of `seller` (an issued invoice, credit note or receipt as it first printed)
// instead of the settings of the day. An empty `seller` changes nothing.
class VELMOR_APP_EXPORT PrintedSeller
{
public:
    explicit PrintedSeller(const SellerTexts &seller);
    ~PrintedSeller();
    PrintedSeller(const PrintedSeller &) = delete;
    PrintedSeller &operator=(const PrintedSeller &) = delete;

private:
    const SellerTexts *m_outer;
};

} // namespace velmor
