#include "signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// The stroke through `points`: straight to the middle of the first two
// points, then a quadratic curve controlled by each point to the middle of
// the next pair, and straight to the last point.
QPainterPath smoothPath(const QList<QPointF> &points)
{
    QPainterPath path(points.first());
    for (qsizetype i = 1; i + 1 < points.size(); ++i)
        path.quadTo(points.at(i), (points.at(i) + points.at(i + 1)) / 2);
    path.lineTo(points.last());
    return path;
}

QPen inkPen()
{
    return QPen(QColor::fromRgba(SignaturePad::inkColor), SignaturePad::inkWidth, Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

SignaturePad::SignaturePad(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
}

void SignaturePad::clear()
{
    if (m_strokes.isEmpty())
        return;
    m_strokes.clear();
    update();
    emit emptyChanged();
}

QByteArray SignaturePad::toPng() const
{
    if (m_strokes.isEmpty())
        return {};
    const QRectF area = inkBounds()
                            .intersected(boundingRect())
                            .adjusted(-exportMargin, -exportMargin, exportMargin, exportMargin);
    const qreal ratio = devicePixelRatio();
    QImage image(std::ceil(area.width() * ratio), std::ceil(area.height() * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.translate(-area.topLeft());
        painter.setClipRect(boundingRect());
        drawStrokes(painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void SignaturePad::beginStroke(QPointF point)
{
    const bool wasEmpty = m_strokes.isEmpty();
    m_strokes.append({point});
    update();
    if (wasEmpty)
        emit emptyChanged();
}

void SignaturePad::extendStroke(QPointF point)
{
    if (m_strokes.isEmpty() || m_strokes.last().last() == point)
        return;
    m_strokes.last().append(point);
    update();
}

void SignaturePad::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawStrokes(*painter);
}

void SignaturePad::drawStrokes(QPainter &painter) const
{
    painter.setPen(inkPen());
    painter.setBrush(Qt::NoBrush);
    for (const QList<QPointF> &stroke : m_strokes) {
        // A tap leaves a dot.
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPath(smoothPath(stroke));
    }
}

QRectF SignaturePad::inkBounds() const
{
    // Rectangles are joined by hand: QRectF's union skips the empty rectangle
    // of a dot.
    QPointF topLeft = m_strokes.first().first();
    QPointF bottomRight = topLeft;
    for (const QList<QPointF> &stroke : m_strokes) {
        const QRectF bounds = smoothPath(stroke).boundingRect();
        topLeft = {std::min(topLeft.x(), bounds.left()), std::min(topLeft.y(), bounds.top())};
        bottomRight = {std::max(bottomRight.x(), bounds.right()),
                       std::max(bottomRight.y(), bounds.bottom())};
    }
    const qreal halfPen = inkWidth / 2;
    return QRectF(topLeft, bottomRight).adjusted(-halfPen, -halfPen, halfPen, halfPen);
}

qreal SignaturePad::devicePixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    beginStroke(event->position());
    event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    extendStroke(event->position());
    event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    extendStroke(event->position());
    event->accept();
}

// One finger signs; further fingers are ignored.
void SignaturePad::touchEvent(QTouchEvent *event)
{
    if (event->points().isEmpty())
        return;
    const QEventPoint &finger = event->points().first();
    if (finger.state() == QEventPoint::Pressed)
        beginStroke(finger.position());
    else
        extendStroke(finger.position());
    event->accept();
}

} // namespace velmor
