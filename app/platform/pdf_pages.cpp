/*
 * Loads a PDF from memory and shows its pages in Qt Quick. PdfPages wraps the loaded document and
 * renders pages to images; PdfPreview holds the current one, or the error text from loading it;
 * PdfPageView draws one page of a preview. A new document, preview or page raises the view's
 * changed signal, which drops the cached image and requests a polish; updatePolish then renders
 * and paint only draws the result.
 */
#include "pdf_pages.h"

#include <QPainter>
#include <QQuickWindow>

#include <stdexcept>

namespace velmor {

// The document reads through m_buffer, which reads m_bytes in place, so both must stay alive and
// unchanged as long as it is used.
PdfPages::PdfPages(const QByteArray &bytes)
    : m_bytes(bytes)
    , m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::ReadOnly);
    m_document.load(&m_buffer);
    if (m_document.status() != QPdfDocument::Status::Ready || m_document.pageCount() < 1)
        throw std::runtime_error("Le document PDF est illisible.");
}

int PdfPages::pageCount() const
{
    return m_document.pageCount();
}

QSizeF PdfPages::pageSize(int page) const
{
    return m_document.pagePointSize(page);
}

QImage PdfPages::render(int page, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A rendered page is transparent where the PDF paints nothing; the white stands for the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, m_document.render(page, pixels));
    return image;
}

QByteArray PdfPreview::document() const
{
    return m_document;
}

void PdfPreview::setDocument(const QByteArray &document)
{
    if (document == m_document)
        return;
    m_document = document;
    // Cleared first, so a failed load leaves only the error and no pages of the previous document;
    // the signal is sent either way.
    m_pages.reset();
    m_error.clear();
    try {
        m_pages = std::make_unique<PdfPages>(document);
    } catch (const std::runtime_error &error) {
        m_error = QString::fromStdString(error.what());
    }
    emit documentChanged();
}

int PdfPreview::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

QString PdfPreview::error() const
{
    return m_error;
}

qreal PdfPreview::aspectRatio(int page) const
{
    // The ratio is height over width; A4 portrait, about 1.414, is used when there is no such
    // page.
    if (!m_pages || page < 0 || page >= m_pages->pageCount())
        return 297.0 / 210.0;
    const QSizeF size = m_pages->pageSize(page);
    return size.width() > 0 ? size.height() / size.width() : 297.0 / 210.0;
}

PdfPages *PdfPreview::pages() const
{
    return m_pages.get();
}

PdfPageView::PdfPageView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFillColor(Qt::white);
    connect(this, &PdfPageView::changed, this, [this] {
        // updatePolish skips rendering when the size is unchanged, so an image kept here would go
        // on showing the old page.
        m_image = {};
        polish();
    });
}

PdfPreview *PdfPageView::preview() const
{
    return m_preview;
}

void PdfPageView::setPreview(PdfPreview *preview)
{
    if (preview == m_preview)
        return;
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
    m_preview = preview;
    if (preview)
        connect(preview, &PdfPreview::documentChanged, this, &PdfPageView::changed);
    emit changed();
}

int PdfPageView::page() const
{
    return m_page;
}

void PdfPageView::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit changed();
}

void PdfPageView::updatePolish()
{
    PdfPages *pages = m_preview ? m_preview->pages() : nullptr;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels, for a sharp page on scaled screens: 400 × 500 at ratio 1.5 gives 600 × 750.
    const QSize pixels = (size() * ratio).toSize();
    if (!pages || m_page < 0 || m_page >= pages->pageCount() || pixels.isEmpty())
        m_image = {};
    else if (m_image.size() != pixels)
        m_image = pages->render(m_page, pixels);
    update();
}

void PdfPageView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void PdfPageView::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(QRectF(QPointF(0, 0), size()), m_image);
}

} // namespace velmor
