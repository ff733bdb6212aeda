#include "pdf_layout.h"
#include "pdf_nodes.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <stdexcept>

// The PDF file: the pages laid out and painted by QPdfWriter, and its output
// finished.

namespace velmor::pdf {

namespace {

// QPdfWriter cannot write an author, stamps the current time as creation date
// and rounds the page size to whole points. These edits of its output fix
// that; the cross-reference offsets are moved along with the edits.

struct Edit
{
    qsizetype at;
    qsizetype length;
    QByteArray replacement;
};

QByteArray pdfText(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray infoObject(int number, const DocumentInfo &info)
{
    QByteArray object = QByteArray::number(number) + " 0 obj\n<<\n/Title " + pdfText(info.title);
    if (!info.author.isEmpty())
        object += "\n/Author " + pdfText(info.author);
    object += "\n/Creator " + pdfText(info.creator);
    object += "\n/Producer " + pdfText(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    if (info.created)
        object += "\n/CreationDate (D:" + info.created->toString("yyyyMMddHHmmss").toLatin1() + ')';
    return object + "\n>>\nendobj\n";
}

// The whole number written after `key` at or after `from`, or -1.
qsizetype numberAfter(const QByteArray &pdf, const QByteArray &key, qsizetype from)
{
    const qsizetype at = from < 0 ? -1 : pdf.indexOf(key, from);
    if (at < 0)
        return -1;
    qsizetype end = at + key.size();
    while (end < pdf.size() && std::isspace(uchar(pdf.at(end))))
        ++end;
    qsizetype digits = end;
    while (digits < pdf.size() && std::isdigit(uchar(pdf.at(digits))))
        ++digits;
    return digits > end ? pdf.mid(end, digits - end).toLongLong() : -1;
}

QByteArray mediaBox(qreal width, qreal height)
{
    return "/MediaBox [0 0 " + QByteArray::number(width, 'f', 6) + ' '
        + QByteArray::number(height, 'f', 6) + ']';
}

QByteArray finish(const QByteArray &pdf, const DocumentInfo &info, const QSize &writtenPage,
                  const QSizeF &page)
{
    // QPdfWriter writes one cross-reference section from object 0, with
    // entries of 20 bytes, and the document information in the trailer.
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    const qsizetype xrefAt = numberAfter(pdf, "startxref", startAt);
    const qsizetype count = numberAfter(pdf, "xref\n0", xrefAt);
    const qsizetype infoNumber = numberAfter(pdf, "/Info", pdf.lastIndexOf("trailer"));
    if (xrefAt < 0 || count < 0 || infoNumber <= 0 || infoNumber >= count)
        throw std::runtime_error("Le fichier PDF produit est inattendu.");
    const qsizetype entries = pdf.indexOf("0000000000 65535 f", xrefAt);
    auto offsetOf
        = [&](qsizetype object) { return pdf.mid(entries + object * 20, 10).toLongLong(); };

    QList<Edit> edits;
    const qsizetype infoAt = offsetOf(infoNumber);
    const qsizetype infoEnd = pdf.indexOf("endobj\n", infoAt) + 7;
    edits << Edit {infoAt, infoEnd - infoAt, infoObject(int(infoNumber), info)};
    const QByteArray written = mediaBox(writtenPage.width(), writtenPage.height());
    const QByteArray exact = mediaBox(page.width(), page.height());
    for (qsizetype at = pdf.indexOf(written); at >= 0; at = pdf.indexOf(written, at + 1))
        edits << Edit {at, written.size(), exact};
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });

    auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &edit : edits) {
            if (edit.at < offset)
                shift += edit.replacement.size() - edit.length;
        }
        return offset + shift;
    };
    QByteArray out = pdf;
    for (qsizetype object = 1; object < count; ++object) {
        const qsizetype entry = entries + object * 20;
        if (out.at(entry + 17) == 'n')
            out.replace(entry, 10,
                        QByteArray::number(moved(offsetOf(object))).rightJustified(10, '0'));
    }
    out.replace(startAt, out.size() - startAt,
                "startxref\n" + QByteArray::number(moved(xrefAt)) + "\n%%EOF\n");
    for (auto edit = edits.crbegin(); edit != edits.crend(); ++edit)
        out.replace(edit->at, edit->length, edit->replacement);
    return out;
}

} // namespace

QByteArray render(const Theme &theme, const PageSetup &page, NodePtr body, const Footer &footer,
                  const DocumentInfo &info)
{
    QByteArray bytes;
    QSize writtenPage;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(page.size, QPageSize::Point));
        writer.setPageMargins(QMarginsF(), QPageLayout::Point);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writtenPage = QSize(writer.width(), writer.height());
        const Context context(theme, &writer);

        const qreal width = page.contentWidth();
        // The footer can grow with the page count (a longer counter wraps the
        // text beside it): lay out again until the space kept for it suffices.
        qreal footerHeight = footer(1, 1)->height(context, width);
        QList<NodePtr> pages;
        for (bool settled = false; !settled;) {
            pages = paginate(context, body, width, page.contentHeight() - footerHeight);
            settled = true;
            for (int i = 0; i < pages.size(); ++i) {
                const qreal h = footer(i + 1, int(pages.size()))->height(context, width);
                if (h > footerHeight + kSlack) {
                    footerHeight = h;
                    settled = false;
                }
            }
        }

        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        // The writer's page is whole points high and its origin at the top:
        // shift so that the margins hold on the exact page size.
        painter.translate(page.margins.left(),
                          page.margins.top() + writtenPage.height() - page.size.height());
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            pages[i]->paint(context, painter,
                            QRectF(0, 0, width, pages[i]->height(context, width)));
            const NodePtr foot = footer(i + 1, int(pages.size()));
            const qreal h = foot->height(context, width);
            foot->paint(context, painter, QRectF(0, page.contentHeight() - h, width, h));
        }
    }
    return finish(bytes, info, writtenPage, page.size);
}

} // namespace velmor::pdf
