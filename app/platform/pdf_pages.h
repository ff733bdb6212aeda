#pragma once

#include "main.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPdfDocument>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmor {

// A PDF file held in memory whose pages are drawn on demand.
class VELMOR_APP_EXPORT PdfPages
{
public:
    // Throws std::runtime_error when the bytes are not a readable PDF.
    explicit PdfPages(const QByteArray &bytes);

    int pageCount() const;
    // In points.
    QSizeF pageSize(int page) const;
    // The page drawn on white at `pixels`.
    QImage render(int page, QSize pixels);

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

// The document of the preview page, for QML: give it the PDF bytes and lay out
// `pageCount` PdfPageViews.
class VELMOR_APP_EXPORT PdfPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    Q_PROPERTY(QString error READ error NOTIFY documentChanged)
public:
    using QObject::QObject;

    QByteArray document() const;
    void setDocument(const QByteArray &document);
    int pageCount() const;
    // Why the document cannot be shown; empty when it can.
    QString error() const;
    // Height over width of `page`.
    Q_INVOKABLE qreal aspectRatio(int page) const;

    PdfPages *pages() const;

signals:
    void documentChanged();

private:
    QByteArray m_document;
    std::unique_ptr<PdfPages> m_pages;
    QString m_error;
};

// One page of a PdfPreview, drawn sharp at the item's size. The page is drawn
// on the GUI thread (the PDF library is not for the render thread) and only
// copied to the screen when painted.
class PdfPageView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::PdfPreview *preview READ preview WRITE setPreview NOTIFY changed)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY changed)
public:
    explicit PdfPageView(QQuickItem *parent = nullptr);

    PdfPreview *preview() const;
    void setPreview(PdfPreview *preview);
    int page() const;
    void setPage(int page);

    void paint(QPainter *painter) override;

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

signals:
    void changed();

private:
    QPointer<PdfPreview> m_preview;
    int m_page = 0;
    QImage m_image;
};

} // namespace velmor
