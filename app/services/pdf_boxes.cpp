/*
 * Builds the blocks that frame, picture and overlay other blocks, and decodes the pictures they
 * show. The functions at the end hand out the classes as NodePtr. A parent asks a node for its
 * natural width, then for its height at a given width, and finally has it paint into a rectangle,
 * so measuring and painting must derive their sizes the same way. place() links decoding and
 * painting: decodeImage() uses it to choose a resolution, ImageNode to position the picture, so
 * both should be given the same box and fit.
 */
#include "pdf_layout.h"
#include "pdf_nodes.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Boxes, images and stacks: the blocks that frame, picture and overlay others.

namespace velmor::pdf {

namespace {

// Images are embedded at no more than this resolution of their printed size.
constexpr qreal kPixelsPerPoint = 300.0 / 72.0;

// A box has no split() of its own, so a column moves one that does not fit to the next page whole,
// and paginate() throws when it is taller than a page.
class BoxNode : public Node
{
public:
    BoxNode(NodePtr child, const BoxStyle &style)
        : m_child(std::move(child))
        , m_style(style)
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        // A fixed width is the outer width: padding and border are taken out of it, not added to
        // it.
        if (m_style.width)
            return *m_style.width;
        return (m_child ? m_child->naturalWidth(context) : 0) + horizontal(insets());
    }

    qreal height(const Context &context, qreal width) const override
    {
        if (m_style.height)
            return *m_style.height;
        // The child is measured at the width it will be painted at: a box 100 wide with padding 10
        // and border 2 leaves it 76.
        const qreal inner = innerWidth(width);
        return (m_child ? m_child->height(context, inner) : 0) + vertical(insets());
    }

    void paint(const Context &context, QPainter &painter, const QRectF &given) const override
    {
        // Fixed sizes win over the rectangle given, as they do when measuring; a box smaller than
        // its place stays at the top left.
        const QRectF rect(
            given.topLeft(),
            QSizeF(m_style.width.value_or(given.width()), m_style.height.value_or(given.height())));
        painter.save();
        if (m_style.background.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_style.background);
            painter.drawRoundedRect(rect, m_style.radius, m_style.radius);
        }
        if (m_style.borderWidth > 0) {
            // The stroke lies inside the box, as the inner space is measured from it.
            const qreal half = m_style.borderWidth / 2;
            // The path runs along the middle of the stroke, so its radius shrinks by half the
            // border: with radius 6 and border 2 it is 5, and the outer edge of the stroke follows
            // the background's corner of 6.
            const qreal radius = std::max<qreal>(0, m_style.radius - half);
            painter.setPen(QPen(m_style.borderColor, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
        }
        // Restored before the child paints, so that the pen and brush of the frame do not reach
        // it.
        painter.restore();
        // Nothing clips the child: with a fixed height too small for it, it paints past the frame.
        if (m_child)
            m_child->paint(context, painter, rect.marginsRemoved(insets()));
    }

private:
    QMarginsF insets() const
    {
        const qreal b = m_style.borderWidth;
        return m_style.padding + QMarginsF(b, b, b, b);
    }
    qreal innerWidth(qreal width) const
    {
        return m_style.width.value_or(width) - horizontal(insets());
    }

    NodePtr m_child;
    BoxStyle m_style;
};

// The image scaled down, never up, so that it holds no more pixels than about
// 300 dpi of `printed` (points).
QImage printable(const QImage &image, const QSizeF &printed)
{
    const QSize wanted(int(std::ceil(printed.width() * kPixelsPerPoint)),
                       int(std::ceil(printed.height() * kPixelsPerPoint)));
    // One side already at or under the limit is enough to keep the image as it is. A 1200 by 1200
    // image printed 72 points square is reduced to about 300 pixels a side; one of 250 is left
    // alone.
    if (wanted.width() >= image.width() || wanted.height() >= image.height())
        return image;
    return image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Printed size in points of an image of `pixels`, and the part of it shown.
struct Placement
{
    QRectF target; // relative to the box
    QRectF source; // in pixels
};

// Needs `pixels` without a zero side, as it divides by both. For 400 by 200 pixels in a box of 100
// by 100, Cover shows the middle 200 by 200 pixels over the whole box, Contain shows everything at
// 100 by 50, placed 25 down, and Width gives 100 by 50 from the top, whatever the height of the
// box.
Placement place(const QSize &pixels, const QSizeF &box, Fit fit)
{
    const qreal w = pixels.width();
    const qreal h = pixels.height();
    switch (fit) {
    case Fit::Cover: {
        // The larger ratio fills both sides of the box; what sticks out is cut equally from both
        // ends by centring the source.
        const qreal scale = std::max(box.width() / w, box.height() / h);
        const QSizeF shown(box.width() / scale, box.height() / scale);
        return {QRectF(QPointF(), box),
                QRectF(QPointF((w - shown.width()) / 2, (h - shown.height()) / 2), shown)};
    }
    case Fit::Width:
        return {QRectF(0, 0, box.width(), box.width() * h / w), QRectF(0, 0, w, h)};
    case Fit::Contain:
        break;
    }
    // The smaller ratio keeps the whole image inside the box; the space left over is shared
    // between both sides.
    const qreal scale = std::min(box.width() / w, box.height() / h);
    const QSizeF size(w * scale, h * scale);
    return {
        QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size),
        QRectF(0, 0, w, h)};
}

class ImageNode : public Node
{
public:
    ImageNode(const QImage &image, Fit fit, const QSizeF &box, qreal opacity)
        : m_image(image)
        , m_fit(fit)
        , m_box(box)
        , m_opacity(opacity)
    {
    }

    qreal naturalWidth(const Context &) const override { return m_box.width(); }

    qreal height(const Context &, qreal width) const override
    {
        // Only Fit::Width follows the width given; the other fits reserve the height of the box,
        // even for a null image.
        if (m_fit != Fit::Width)
            return m_box.height();
        return m_image.isNull() ? 0 : width * m_image.height() / m_image.width();
    }

    void paint(const Context &, QPainter &painter, const QRectF &rect) const override
    {
        if (m_image.isNull())
            return;
        // place() does not read the height for Fit::Width, so 0 stands in for it.
        const QSizeF box = m_fit == Fit::Width ? QSizeF(rect.width(), 0) : rect.size();
        const Placement at = place(m_image.size(), box, m_fit);
        // Cropping comes before scaling, so the hidden part of a covered image is not embedded.
        // toAlignedRect() rounds outwards to whole pixels, so no partly shown pixel is lost.
        const QImage shown = printable(m_image.copy(at.source.toAlignedRect()), at.target.size());
        painter.save();
        painter.setOpacity(m_opacity);
        painter.drawImage(at.target.translated(rect.topLeft()), shown);
        painter.restore();
    }

private:
    QImage m_image;
    Fit m_fit;
    QSizeF m_box;
    qreal m_opacity;
};

class StackNode : public Node
{
public:
    StackNode(QList<Layer> layers, bool clip)
        : m_layers(std::move(layers))
        , m_clip(clip)
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        qreal width = 0;
        // Insets count towards the width a layer asks for, as they are taken off again when it is
        // placed.
        for (const Layer &layer : m_layers)
            width = std::max(width, layer.node->naturalWidth(context) + horizontal(layer.insets));
        return width;
    }

    qreal height(const Context &context, qreal width) const override
    {
        qreal h = 0;
        for (const Layer &layer : m_layers) {
            const qreal inner = width - horizontal(layer.insets);
            // A layer gets its natural width at most, and less when the stack is narrower; paint()
            // applies the same limit, so the heights agree.
            const qreal w = std::min(layer.node->naturalWidth(context), inner);
            h = std::max(h, layer.node->height(context, w) + vertical(layer.insets));
        }
        return h;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        painter.save();
        // Intersecting keeps a clip already set by an enclosing stack.
        if (m_clip)
            painter.setClipRect(rect, Qt::IntersectClip);
        // List order is painting order: a later layer covers the earlier ones.
        for (const Layer &layer : m_layers) {
            const QRectF inner = rect.marginsRemoved(layer.insets);
            const qreal w = std::min(layer.node->naturalWidth(context), inner.width());
            const qreal h = layer.node->height(context, w);
            qreal x = inner.left();
            // Alignment works inside the insets: a layer 40 wide in an inner width of 100 starts
            // at 60 for right, 30 for centre and 0 otherwise.
            if (layer.align & Qt::AlignRight)
                x = inner.right() - w;
            else if (layer.align & Qt::AlignHCenter)
                x += (inner.width() - w) / 2;
            qreal y = inner.top();
            if (layer.align & Qt::AlignBottom)
                y = inner.bottom() - h;
            else if (layer.align & Qt::AlignVCenter)
                y += (inner.height() - h) / 2;
            layer.node->paint(context, painter, QRectF(x, y, w, h));
        }
        painter.restore();
    }

private:
    QList<Layer> m_layers;
    bool m_clip;
};

} // namespace

// The child may be null, which gives an empty frame of the size of its insets or its fixed sizes.
NodePtr box(NodePtr child, const BoxStyle &style)
{
    return std::make_shared<BoxNode>(std::move(child), style);
}

NodePtr image(const QImage &image, Fit fit, const QSizeF &box, qreal opacity)
{
    return std::make_shared<ImageNode>(image, fit, box, opacity);
}

NodePtr stack(const QList<Layer> &layers, bool clip)
{
    return std::make_shared<StackNode>(layers, clip);
}

// Gives a null image for empty or unreadable bytes, which ImageNode accepts and paints as nothing.
QImage decodeImage(const QByteArray &bytes, const QSizeF &box, Fit fit)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize stored = reader.size();
    // Without a known size there is no ratio to compute, so the image is read at full size; this
    // also keeps zeros out of the divisions below.
    if (stored.isEmpty())
        return reader.read();
    // Decoding straight to the printed resolution keeps large photos cheap.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // size() tells the dimensions as stored, before the automatic transform. The quarter-turn bit
    // is set for 90 and 270 degrees alike, and then the sides swap.
    const QSize upright = turned ? stored.transposed() : stored;
    const QSizeF printed = place(upright, box, fit).target.size();
    // The larger ratio leaves enough pixels on both sides: a 3000 by 2000 photo covering 72 points
    // square needs ratios of about 0.1 and 0.15, and is decoded at about 450 by 300.
    const qreal scale = std::max(printed.width() * kPixelsPerPoint / upright.width(),
                                 printed.height() * kPixelsPerPoint / upright.height());
    if (scale < 1) {
        const QSize wanted(std::max(1, int(std::ceil(upright.width() * scale))),
                           std::max(1, int(std::ceil(upright.height() * scale))));
        // The reader scales before it turns the image, so the size goes back to the stored
        // orientation.
        reader.setScaledSize(turned ? wanted.transposed() : wanted);
    }
    return reader.read();
}

} // namespace velmor::pdf
