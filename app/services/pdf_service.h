#pragma once

#include "main.h"
#include "models.h"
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
};

} // namespace velmor
