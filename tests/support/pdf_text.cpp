/*
 * Opens PDF bytes with Qt's PDF module so that tests can check what a reader would see: text, page
 * sizes, metadata, where a word lies and which colour a point has. Each function loads the
 * document afresh and returns plain values, so nothing depends on the document after the call.
 */
#include "pdf_text.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>

namespace velmor::test {

namespace {

// The document keeps reading from the buffer, so both live together.
struct Loaded
{
    // The order matters: the buffer points at `bytes` and the document at the buffer, and members
    // are destroyed in reverse, so the document goes first.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit Loaded(const QByteArray &pdf)
        : bytes(pdf)
        , buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

} // namespace

int PdfText::count(const QString &needle) const
{
    // Overlapping matches count too: "aa" is found twice in "aaa".
    return int(all().count(needle));
}

PdfText readPdf(const QByteArray &pdf)
{
    Loaded loaded(pdf);
    PdfText result;
    if (loaded.document.status() != QPdfDocument::Status::Ready) {
        // qFail records the failure but does not leave the function; the caller goes on with an
        // empty result.
        QTest::qFail("The PDF bytes do not load", __FILE__, __LINE__);
        return result;
    }
    for (int page = 0; page < loaded.document.pageCount(); ++page) {
        result.pages << loaded.document.getAllText(page).text().replace(QLatin1String("\r\n"),
                                                                        QLatin1String("\n"));
        result.pageSizes << loaded.document.pagePointSize(page);
    }
    using Field = QPdfDocument::MetaDataField;
    result.title = loaded.document.metaData(Field::Title).toString();
    result.author = loaded.document.metaData(Field::Author).toString();
    result.creator = loaded.document.metaData(Field::Creator).toString();
    static const QRegularExpression created(QStringLiteral("/CreationDate \\((D:[^)]*)\\)"));
    // Searched in the raw bytes, which Latin-1 maps one to one to characters. Without a match the
    // date is empty.
    result.creationDate = created.match(QString::fromLatin1(pdf)).captured(1);
    return result;
}

QRectF textBounds(const QByteArray &pdf, int page, const QString &needle)
{
    Loaded loaded(pdf);
    // Line ends are left as they come, unlike in readPdf(), because the index must fit the
    // document's own text. The first match is used.
    const QString text = loaded.document.getAllText(page).text();
    const qsizetype at = text.indexOf(needle);
    if (at < 0)
        return {};
    return loaded.document.getSelectionAtIndex(page, int(at), int(needle.size()))
        .boundingRectangle();
}

QColor colorAt(const QByteArray &pdf, int page, const QPointF &point)
{
    constexpr qreal pixelsPerPoint = 2;
    Loaded loaded(pdf);
    const QSizeF size = loaded.document.pagePointSize(page) * pixelsPerPoint;
    // The page is rendered transparent where nothing is painted: lay it on paper.
    QImage paper(size.toSize(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, loaded.document.render(page, size.toSize()));
    painter.end();
    // At 2 pixels per point, (10, 20) on the page is read at pixel (20, 40).
    return paper.pixelColor((point * pixelsPerPoint).toPoint());
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Each channel is judged apart and the limit is included: with a tolerance of 10, reds of 200
    // and 210 are near, 200 and 211 are not. Alpha is ignored.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace velmor::test
