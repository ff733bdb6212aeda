#include "pdf_layout.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmor::pdf {

namespace {

// Measures are compared with this slack so that rounding never pushes a block
// that fits exactly onto the next page.
constexpr qreal kSlack = 0.01;
// Images are embedded at no more than this resolution of their printed size.
constexpr qreal kPixelsPerPoint = 300.0 / 72.0;
// How far a word may run past the width of its text before it is broken.
constexpr qreal kOverhang = 2;

qreal horizontal(const QMarginsF &m)
{
    return m.left() + m.right();
}

qreal vertical(const QMarginsF &m)
{
    return m.top() + m.bottom();
}

QList<qreal> distribute(const QList<Extent> &extents, const QList<qreal> &naturals, qreal available)
{
    qreal used = 0;
    qreal natural = 0;
    qreal shares = 0;
    for (qsizetype i = 0; i < extents.size(); ++i) {
        switch (extents[i].kind) {
        case Extent::Kind::Fixed:
            used += extents[i].value;
            break;
        case Extent::Kind::Natural:
            natural += naturals[i];
            break;
        case Extent::Kind::Share:
            shares += extents[i].value;
            break;
        }
    }
    const qreal left = std::max<qreal>(0, available - used);
    // Natural children shrink together when they would not leave room.
    const qreal shrink = natural > left ? left / natural : 1;
    const qreal rest = std::max<qreal>(0, left - natural * shrink);
    QList<qreal> sizes;
    for (qsizetype i = 0; i < extents.size(); ++i) {
        switch (extents[i].kind) {
        case Extent::Kind::Fixed:
            sizes << extents[i].value;
            break;
        case Extent::Kind::Natural:
            sizes << naturals[i] * shrink;
            break;
        case Extent::Kind::Share:
            sizes << (shares > 0 ? rest * extents[i].value / shares : 0);
            break;
        }
    }
    return sizes;
}

// ---- text ----------------------------------------------------------------

class TextNode : public Node
{
public:
    TextNode(QString text, const TextStyle &style)
        : m_text(std::move(text))
        , m_style(style)
    {
        m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    qreal naturalWidth(const Context &context) const override
    {
        if (!m_natural) {
            // Laid out without a limit, each paragraph on one line.
            const Laid &wide = laid(context, 1e6);
            qreal width = 0;
            for (int i = 0; i < wide.layout->lineCount(); ++i)
                width = std::max(width, wide.layout->lineAt(i).naturalTextWidth());
            m_natural = width + kSlack;
        }
        return *m_natural;
    }

    qreal height(const Context &context, qreal width) const override
    {
        return laid(context, width).bottoms.last();
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        const Laid &lines = laid(context, rect.width());
        painter.setPen(m_style.color);
        lines.layout->draw(&painter, rect.topLeft());
    }

    std::optional<Split> split(const Context &context, qreal width, qreal available) const override
    {
        const Laid &lines = laid(context, width);
        qsizetype fit = 0;
        while (fit < lines.bottoms.size() && lines.bottoms[fit] <= available + kSlack)
            ++fit;
        if (fit == lines.bottoms.size())
            return Split {shared_from(), nullptr};
        if (fit == 0)
            return Split {nullptr, shared_from()};
        const int cut = lines.layout->lineAt(int(fit)).textStart();
        QString head = m_text.left(cut);
        if (head.endsWith(QChar::LineSeparator))
            head.chop(1);
        return Split {std::make_shared<TextNode>(head, m_style),
                      std::make_shared<TextNode>(m_text.mid(cut), m_style)};
    }

private:
    struct Laid
    {
        qreal width = -1;
        std::shared_ptr<QTextLayout> layout;
        QList<qreal> bottoms; // the bottom of each line from the top of the text
    };

    NodePtr shared_from() const { return std::make_shared<TextNode>(*this); }

    const Laid &laid(const Context &context, qreal width) const
    {
        Laid &slot = width >= 1e6 ? m_wide : m_fitted;
        if (slot.layout && qFuzzyIsNull(slot.width - width))
            return slot;
        // Words wrap at their boundaries; a word may overhang its width a
        // little (as a word set in a cell runs into the cell's padding), and
        // only a word much wider is broken.
        if (layOut(context, slot, width, QTextOption::WordWrap) > width + kOverhang)
            layOut(context, slot, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
        return slot;
    }

    // Gives the widest line.
    qreal layOut(const Context &context, Laid &slot, qreal width, QTextOption::WrapMode mode) const
    {
        slot.width = width;
        slot.layout
            = std::make_shared<QTextLayout>(m_text, context.font(m_style), context.device());
        QTextOption option(m_style.align);
        option.setWrapMode(mode);
        option.setUseDesignMetrics(true);
        slot.layout->setTextOption(option);
        slot.layout->setCacheEnabled(true);
        slot.bottoms.clear();
        qreal y = 0;
        qreal widest = 0;
        slot.layout->beginLayout();
        for (QTextLine line = slot.layout->createLine(); line.isValid();
             line = slot.layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            // The font's ascent and descent (QTextLine::height() rounds up to
            // whole points).
            y += line.ascent() + line.descent();
            slot.bottoms << y;
            widest = std::max(widest, line.naturalTextWidth());
        }
        slot.layout->endLayout();
        return widest;
    }

    QString m_text;
    TextStyle m_style;
    mutable Laid m_fitted;
    mutable Laid m_wide;
    mutable std::optional<qreal> m_natural;
};

// ---- simple blocks -------------------------------------------------------

class SpaceNode : public Node
{
public:
    SpaceNode(qreal width, qreal height, bool isGap)
        : m_size(width, height)
        , m_isGap(isGap)
    {
    }
    qreal naturalWidth(const Context &) const override { return m_size.width(); }
    qreal height(const Context &, qreal) const override { return m_size.height(); }
    void paint(const Context &, QPainter &, const QRectF &) const override { }
    bool isGap() const override { return m_isGap; }

private:
    QSizeF m_size;
    bool m_isGap;
};

class RuleNode : public Node
{
public:
    RuleNode(qreal thickness, const QColor &color)
        : m_thickness(thickness)
        , m_color(color)
    {
    }
    qreal naturalWidth(const Context &) const override { return 0; }
    qreal height(const Context &, qreal) const override { return m_thickness; }
    void paint(const Context &, QPainter &painter, const QRectF &rect) const override
    {
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), m_thickness), m_color);
    }

private:
    qreal m_thickness;
    QColor m_color;
};

// ---- column and row ------------------------------------------------------

class ColumnNode : public Node
{
public:
    explicit ColumnNode(QList<Item> items)
        : m_items(std::move(items))
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        qreal width = 0;
        for (const Item &item : m_items)
            width = std::max(width, item.node->naturalWidth(context));
        return width;
    }

    qreal height(const Context &context, qreal width) const override
    {
        qreal sum = 0;
        for (const Item &item : m_items)
            sum += itemHeight(context, item, width);
        return sum;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        // Share children divide what the others leave of the height given.
        qreal fixed = 0;
        qreal shares = 0;
        for (const Item &item : m_items) {
            if (item.extent.kind == Extent::Kind::Share)
                shares += item.extent.value;
            else
                fixed += itemHeight(context, item, rect.width());
        }
        const qreal rest = std::max<qreal>(0, rect.height() - fixed);
        qreal y = rect.top();
        for (const Item &item : m_items) {
            const qreal h = item.extent.kind == Extent::Kind::Share
                ? rest * item.extent.value / shares
                : itemHeight(context, item, rect.width());
            item.node->paint(context, painter, QRectF(rect.left(), y, rect.width(), h));
            y += h;
        }
    }

    std::optional<Split> split(const Context &context, qreal width, qreal available) const override
    {
        QList<Item> head;
        QList<Item> tail;
        qreal y = 0;
        qsizetype i = 0;
        for (; i < m_items.size(); ++i) {
            const Item &item = m_items[i];
            const qreal h = itemHeight(context, item, width);
            if (y + h <= available + kSlack) {
                head << item;
                y += h;
                continue;
            }
            std::optional<Split> cut;
            if (item.extent.kind == Extent::Kind::Natural)
                cut = item.node->split(context, width, available - y);
            if (cut && cut->head) {
                head << Item {cut->head, item.extent, false};
                if (cut->tail)
                    tail << Item {cut->tail, item.extent, item.keepWithNext};
            } else {
                tail << item;
            }
            ++i;
            break;
        }
        tail << m_items.mid(i);
        // A heading stays with what follows it; space at a page break is dropped.
        while (!head.isEmpty() && (head.last().keepWithNext || head.last().node->isGap())) {
            if (!head.last().node->isGap())
                tail.prepend(head.last());
            head.removeLast();
        }
        while (!tail.isEmpty() && tail.first().node->isGap())
            tail.removeFirst();
        return Split {head.isEmpty() ? nullptr : std::make_shared<ColumnNode>(head),
                      tail.isEmpty() ? nullptr : std::make_shared<ColumnNode>(tail)};
    }

private:
    static qreal itemHeight(const Context &context, const Item &item, qreal width)
    {
        return item.extent.kind == Extent::Kind::Fixed ? item.extent.value
                                                       : item.node->height(context, width);
    }

    QList<Item> m_items;
};

class RowNode : public Node
{
public:
    RowNode(QList<Item> items, Qt::Alignment crossAlign)
        : m_items(std::move(items))
        , m_crossAlign(crossAlign)
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        qreal sum = 0;
        for (const Item &item : m_items)
            sum += item.extent.kind == Extent::Kind::Fixed ? item.extent.value
                                                           : item.node->naturalWidth(context);
        return sum;
    }

    qreal height(const Context &context, qreal width) const override
    {
        const QList<qreal> widths = childWidths(context, width);
        qreal h = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            h = std::max(h, m_items[i].node->height(context, widths[i]));
        return h;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        const QList<qreal> widths = childWidths(context, rect.width());
        qreal x = rect.left();
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const qreal h = m_items[i].node->height(context, widths[i]);
            qreal y = rect.top();
            if (m_crossAlign & Qt::AlignVCenter)
                y += (rect.height() - h) / 2;
            else if (m_crossAlign & Qt::AlignBottom)
                y += rect.height() - h;
            m_items[i].node->paint(context, painter, QRectF(x, y, widths[i], h));
            x += widths[i];
        }
    }

private:
    QList<qreal> childWidths(const Context &context, qreal width) const
    {
        QList<Extent> extents;
        QList<qreal> naturals;
        for (const Item &item : m_items) {
            extents << item.extent;
            naturals << (item.extent.kind == Extent::Kind::Natural
                             ? item.node->naturalWidth(context)
                             : 0);
        }
        return distribute(extents, naturals, width);
    }

    QList<Item> m_items;
    Qt::Alignment m_crossAlign;
};

// ---- box, image, stack ---------------------------------------------------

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
        if (m_style.width)
            return *m_style.width;
        return (m_child ? m_child->naturalWidth(context) : 0) + horizontal(insets());
    }

    qreal height(const Context &context, qreal width) const override
    {
        if (m_style.height)
            return *m_style.height;
        const qreal inner = innerWidth(width);
        return (m_child ? m_child->height(context, inner) : 0) + vertical(insets());
    }

    void paint(const Context &context, QPainter &painter, const QRectF &given) const override
    {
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
            const qreal radius = std::max<qreal>(0, m_style.radius - half);
            painter.setPen(QPen(m_style.borderColor, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
        }
        painter.restore();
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

Placement place(const QSize &pixels, const QSizeF &box, Fit fit)
{
    const qreal w = pixels.width();
    const qreal h = pixels.height();
    switch (fit) {
    case Fit::Cover: {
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
        if (m_fit != Fit::Width)
            return m_box.height();
        return m_image.isNull() ? 0 : width * m_image.height() / m_image.width();
    }

    void paint(const Context &, QPainter &painter, const QRectF &rect) const override
    {
        if (m_image.isNull())
            return;
        const QSizeF box = m_fit == Fit::Width ? QSizeF(rect.width(), 0) : rect.size();
        const Placement at = place(m_image.size(), box, m_fit);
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
        for (const Layer &layer : m_layers)
            width = std::max(width, layer.node->naturalWidth(context) + horizontal(layer.insets));
        return width;
    }

    qreal height(const Context &context, qreal width) const override
    {
        qreal h = 0;
        for (const Layer &layer : m_layers) {
            const qreal inner = width - horizontal(layer.insets);
            const qreal w = std::min(layer.node->naturalWidth(context), inner);
            h = std::max(h, layer.node->height(context, w) + vertical(layer.insets));
        }
        return h;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        painter.save();
        if (m_clip)
            painter.setClipRect(rect, Qt::IntersectClip);
        for (const Layer &layer : m_layers) {
            const QRectF inner = rect.marginsRemoved(layer.insets);
            const qreal w = std::min(layer.node->naturalWidth(context), inner.width());
            const qreal h = layer.node->height(context, w);
            qreal x = inner.left();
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

// ---- table ---------------------------------------------------------------

class TableNode : public Node
{
public:
    TableNode(QList<Extent> columns, QList<TableRow> rows, const QMarginsF &padding,
              const Grid &grid)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
        , m_padding(padding)
        , m_grid(grid)
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        qreal sum = 0;
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].kind == Extent::Kind::Fixed)
                sum += m_columns[c].value;
            else if (m_columns[c].kind == Extent::Kind::Natural)
                sum += naturalColumnWidth(context, c);
        }
        return sum;
    }

    qreal height(const Context &context, qreal width) const override
    {
        const QList<qreal> widths = columnWidths(context, width);
        qreal sum = 0;
        for (const TableRow &row : m_rows)
            sum += rowHeight(context, row, widths);
        return sum;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        const QList<qreal> widths = columnWidths(context, rect.width());
        QList<qreal> rowTops;
        qreal y = rect.top();
        for (const TableRow &row : m_rows) {
            rowTops << y;
            const qreal h = rowHeight(context, row, widths);
            qreal x = rect.left();
            for (qsizetype c = 0; c < widths.size(); ++c) {
                const QRectF cell(x, y, widths[c], h);
                const TableCell *content = c < row.cells.size() ? &row.cells[c] : nullptr;
                const QColor background = content && content->background.isValid()
                    ? content->background
                    : row.background;
                if (background.isValid())
                    painter.fillRect(cell, background);
                if (content && content->content) {
                    const QRectF inner = cell.marginsRemoved(m_padding);
                    content->content->paint(
                        context, painter,
                        QRectF(inner.topLeft(),
                               QSizeF(inner.width(),
                                      content->content->height(context, inner.width()))));
                }
                x += widths[c];
            }
            y += h;
        }
        paintGrid(painter, rect.left(), widths, rowTops, y);
    }

    std::optional<Split> split(const Context &context, qreal width, qreal available) const override
    {
        const QList<qreal> widths = columnWidths(context, width);
        qreal y = 0;
        qsizetype fit = 0;
        for (; fit < m_rows.size(); ++fit) {
            y += rowHeight(context, m_rows[fit], widths);
            if (y > available + kSlack)
                break;
        }
        auto part = [this](const QList<TableRow> &rows) -> NodePtr {
            if (rows.isEmpty())
                return nullptr;
            return std::make_shared<TableNode>(m_columns, rows, m_padding, m_grid);
        };
        return Split {part(m_rows.first(fit)), part(m_rows.mid(fit))};
    }

private:
    qreal naturalColumnWidth(const Context &context, qsizetype column) const
    {
        qreal width = 0;
        for (const TableRow &row : m_rows) {
            if (column < row.cells.size() && row.cells[column].content)
                width = std::max(width, row.cells[column].content->naturalWidth(context));
        }
        return width + horizontal(m_padding);
    }

    QList<qreal> columnWidths(const Context &context, qreal width) const
    {
        QList<qreal> naturals;
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            naturals << (m_columns[c].kind == Extent::Kind::Natural ? naturalColumnWidth(context, c)
                                                                    : 0);
        return distribute(m_columns, naturals, width);
    }

    qreal rowHeight(const Context &context, const TableRow &row, const QList<qreal> &widths) const
    {
        qreal h = 0;
        for (qsizetype c = 0; c < row.cells.size() && c < widths.size(); ++c) {
            if (row.cells[c].content)
                h = std::max(
                    h, row.cells[c].content->height(context, widths[c] - horizontal(m_padding)));
        }
        return h + vertical(m_padding);
    }

    void paintGrid(QPainter &painter, qreal left, const QList<qreal> &widths,
                   const QList<qreal> &rowTops, qreal bottom) const
    {
        if (m_grid.width <= 0 || rowTops.isEmpty())
            return;
        painter.save();
        painter.setPen(QPen(m_grid.color, m_grid.width, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
        qreal right = left;
        for (qreal w : widths)
            right += w;
        for (qreal top : rowTops)
            painter.drawLine(QPointF(left, top), QPointF(right, top));
        painter.drawLine(QPointF(left, bottom), QPointF(right, bottom));
        qreal x = left;
        painter.drawLine(QPointF(x, rowTops.first()), QPointF(x, bottom));
        for (qreal w : widths) {
            x += w;
            painter.drawLine(QPointF(x, rowTops.first()), QPointF(x, bottom));
        }
        painter.restore();
    }

    QList<Extent> m_columns;
    QList<TableRow> m_rows;
    QMarginsF m_padding;
    Grid m_grid;
};

// ---- wrap ----------------------------------------------------------------

class WrapNode : public Node
{
public:
    WrapNode(QList<NodePtr> children, qreal spacing, qreal runSpacing)
        : m_children(std::move(children))
        , m_spacing(spacing)
        , m_runSpacing(runSpacing)
    {
    }

    qreal naturalWidth(const Context &context) const override
    {
        qreal sum = 0;
        for (const NodePtr &child : m_children)
            sum += child->naturalWidth(context);
        return sum + m_spacing * std::max<qsizetype>(0, m_children.size() - 1);
    }

    qreal height(const Context &context, qreal width) const override
    {
        const QList<Run> all = runs(context, width);
        qreal sum = m_runSpacing * std::max<qsizetype>(0, all.size() - 1);
        for (const Run &run : all)
            sum += run.height;
        return sum;
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        qreal y = rect.top();
        for (const Run &run : runs(context, rect.width())) {
            qreal x = rect.left();
            for (qsizetype i = run.first; i < run.first + run.count; ++i) {
                const qreal w = std::min(m_children[i]->naturalWidth(context), rect.width());
                m_children[i]->paint(context, painter,
                                     QRectF(x, y, w, m_children[i]->height(context, w)));
                x += w + m_spacing;
            }
            y += run.height + m_runSpacing;
        }
    }

    std::optional<Split> split(const Context &context, qreal width, qreal available) const override
    {
        qreal y = 0;
        qsizetype taken = 0;
        for (const Run &run : runs(context, width)) {
            if (y + run.height > available + kSlack)
                break;
            y += run.height + m_runSpacing;
            taken = run.first + run.count;
        }
        auto part = [this](const QList<NodePtr> &children) -> NodePtr {
            if (children.isEmpty())
                return nullptr;
            return std::make_shared<WrapNode>(children, m_spacing, m_runSpacing);
        };
        return Split {part(m_children.first(taken)), part(m_children.mid(taken))};
    }

private:
    struct Run
    {
        qsizetype first = 0;
        qsizetype count = 0;
        qreal height = 0;
    };

    QList<Run> runs(const Context &context, qreal width) const
    {
        QList<Run> result;
        qreal x = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal w = std::min(m_children[i]->naturalWidth(context), width);
            if (result.isEmpty() || x + w > width + kSlack) {
                result << Run {i, 0, 0};
                x = 0;
            }
            Run &run = result.last();
            ++run.count;
            run.height = std::max(run.height, m_children[i]->height(context, w));
            x += w + m_spacing;
        }
        return result;
    }

    QList<NodePtr> m_children;
    qreal m_spacing;
    qreal m_runSpacing;
};

// ---- pages ---------------------------------------------------------------

// Cuts the body into one block per page.
QList<NodePtr> paginate(const Context &context, NodePtr body, qreal width, qreal height)
{
    QList<NodePtr> pages;
    NodePtr rest = std::move(body);
    while (rest) {
        if (rest->height(context, width) <= height + kSlack) {
            pages << rest;
            break;
        }
        const std::optional<Split> cut = rest->split(context, width, height);
        if (!cut || !cut->head)
            throw LayoutError("Un élément du document est plus haut qu'une page.");
        pages << cut->head;
        rest = cut->tail;
    }
    if (pages.isEmpty())
        pages << column(QList<NodePtr> {});
    return pages;
}

// ---- finishing the file --------------------------------------------------
//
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

std::optional<Split> Node::split(const Context &, qreal, qreal) const
{
    return std::nullopt;
}

Theme Theme::load(const QString &regularPath, const QString &boldPath)
{
    // Registering a face twice would add it twice to the font database.
    static QHash<QString, QString> families;
    auto family = [](const QString &path) {
        auto known = families.constFind(path);
        if (known != families.cend())
            return *known;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || names.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Police introuvable : %1").arg(path).toStdString());
        families.insert(path, names.first());
        return names.first();
    };
    return Theme {family(regularPath), family(boldPath)};
}

Context::Context(const Theme &theme, QPaintDevice *device)
    : m_theme(theme)
    , m_device(device)
{
}

QFont Context::font(const TextStyle &style) const
{
    QFont font(style.bold ? m_theme.boldFamily : m_theme.regularFamily);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(style.size);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

NodePtr text(const QString &text, const TextStyle &style)
{
    return std::make_shared<TextNode>(text, style);
}

NodePtr gap(qreal height)
{
    return std::make_shared<SpaceNode>(0, height, true);
}

NodePtr space(qreal width, qreal height)
{
    return std::make_shared<SpaceNode>(width, height, false);
}

NodePtr rule(qreal thickness, const QColor &color)
{
    return std::make_shared<RuleNode>(thickness, color);
}

NodePtr column(const QList<Item> &items)
{
    return std::make_shared<ColumnNode>(items);
}

NodePtr column(const QList<NodePtr> &nodes)
{
    QList<Item> items;
    for (const NodePtr &node : nodes)
        items << Item {node};
    return column(items);
}

NodePtr row(const QList<Item> &items, Qt::Alignment crossAlign)
{
    return std::make_shared<RowNode>(items, crossAlign);
}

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

NodePtr table(const QList<Extent> &columns, const QList<TableRow> &rows,
              const QMarginsF &cellPadding, const Grid &grid)
{
    return std::make_shared<TableNode>(columns, rows, cellPadding, grid);
}

NodePtr wrap(const QList<NodePtr> &children, qreal spacing, qreal runSpacing)
{
    return std::make_shared<WrapNode>(children, spacing, runSpacing);
}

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
    if (stored.isEmpty())
        return reader.read();
    // Decoding straight to the printed resolution keeps large photos cheap.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSizeF printed = place(upright, box, fit).target.size();
    const qreal scale = std::max(printed.width() * kPixelsPerPoint / upright.width(),
                                 printed.height() * kPixelsPerPoint / upright.height());
    if (scale < 1) {
        const QSize wanted(std::max(1, int(std::ceil(upright.width() * scale))),
                           std::max(1, int(std::ceil(upright.height() * scale))));
        reader.setScaledSize(turned ? wanted.transposed() : wanted);
    }
    return reader.read();
}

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
