#pragma once

#include "main.h"

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// A surface to sign on with the mouse, a pen or a finger. Each stroke is
// drawn as quadratic curves through the middles of the points it passed, so a
// quick hand gives a smooth line rather than a polygon; pressure is ignored.
// The item paints the strokes only: whatever lies under it is the paper. A
// stroke that leaves the pad goes on, unseen, outside it: the ink is kept
// within the pad's bounds, on screen and in the exported picture alike.
class VELMOR_APP_EXPORT SignaturePad : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)

public:
    // The ink: a dark navy, 3 logical pixels wide.
    static constexpr QRgb inkColor = 0xFF0D1B4C;
    static constexpr qreal inkWidth = 3;
    // Transparent room left around the strokes in the exported image.
    static constexpr qreal exportMargin = 8;

    explicit SignaturePad(QQuickItem *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }

    Q_INVOKABLE void clear();
    // The strokes as a PNG with a transparent background: the area of the
    // pad they cover plus a small margin, at the pixel density of the pad's
    // screen. Empty when nothing was drawn.
    Q_INVOKABLE QByteArray toPng() const;

    // A stroke, point by point, in the item's coordinates.
    void beginStroke(QPointF point);
    void extendStroke(QPointF point);

    void paint(QPainter *painter) override;

signals:
    void emptyChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void touchEvent(QTouchEvent *event) override;

private:
    void drawStrokes(QPainter &painter) const;
    QRectF inkBounds() const;
    qreal devicePixelRatio() const;

    QList<QList<QPointF>> m_strokes;
};

} // namespace velmor
