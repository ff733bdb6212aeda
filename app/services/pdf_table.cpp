/*
 * Measures, paints and splits two kinds of block, which callers get as plain NodePtr values from
 * the two factory functions at the end. Nothing is cached: height, paint and split each work out
 * the geometry again from the context and width they are given, so they agree only when called
 * with the same width. A split leaves its node as it was and builds new nodes over the same
 * children, with a null pointer for a side that has none.
 */
#include "pdf_layout.h"
#include "pdf_nodes.h"

#include <QPainter>

#include <algorithm>

// Tables and wraps: blocks laid out in rows across the width (a table's rows of
// cells, a wrap's runs of children) that break over pages between their rows.

namespace velmor::pdf {

namespace {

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

    // Only fixed and natural columns count; a column of another kind adds nothing. Columns of
    // fixed 62, fixed 90, share and fixed 90 report 242.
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

    // The grid adds nothing to the height: its lines are centred on the row edges, so half of the
    // outer lines' thickness falls outside.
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
            // The tops are kept for the grid, which is drawn after all the cells; drawn row by
            // row, its lines would be partly covered by the next row's fill.
            rowTops << y;
            const qreal h = rowHeight(context, row, widths);
            qreal x = rect.left();
            // The loop runs over the columns, not the cells, so a row with too few cells still
            // gets its background across the whole width.
            for (qsizetype c = 0; c < widths.size(); ++c) {
                const QRectF cell(x, y, widths[c], h);
                const TableCell *content = c < row.cells.size() ? &row.cells[c] : nullptr;
                // A cell's own colour wins over the row's. An invalid QColor, the default, means
                // no colour, and with neither set nothing is filled.
                const QColor background = content && content->background.isValid()
                    ? content->background
                    : row.background;
                if (background.isValid())
                    painter.fillRect(cell, background);
                if (content && content->content) {
                    const QRectF inner = cell.marginsRemoved(m_padding);
                    // The content gets its own height rather than the row's, so shorter content
                    // sits at the top of its cell.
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

    // Counts the leading rows that fit. With rows of 20, 30 and 40 and 55 available, y goes 20,
    // 50, 90, so two rows stay and one moves on. If even the first row is too tall the first part
    // is null; if all fit, the second is.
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
    // The padding is added because rowHeight and paint take it off again before they measure the
    // content; without it the widest cell would wrap.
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
        // The zeros keep this list in step with m_columns by index, and spare measuring the cells
        // of columns that don't need it.
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            naturals << (m_columns[c].kind == Extent::Kind::Natural ? naturalColumnWidth(context, c)
                                                                    : 0);
        return distribute(m_columns, naturals, width);
    }

    // Measures at the column width less the padding, the same inner width paint uses; a different
    // one could wrap text into more lines than the row has room for. A row without content is as
    // high as its padding.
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
        // The lines below need a first row top. A width of zero has to stop here too, since Qt
        // draws a pen of width 0 as a one-pixel line.
        if (m_grid.width <= 0 || rowTops.isEmpty())
            return;
        painter.save();
        // The square cap runs half a pen width past each end, which fills the outer corners where
        // the lines meet.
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

    // The width with all children side by side on one line. The size is signed, so the max keeps
    // an empty wrap from counting a spacing of minus one.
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
                // The same limit as in runs(); the two must match, or children would be painted at
                // another width than the one that set the run's height.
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
            // The spacing is added after the test, so it counts between runs but not below the
            // last. With runs of 120, a spacing of 8 and 250 available, the second ends at 248 and
            // fits.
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
    // A stretch of consecutive children, by index into m_children, and the height of its tallest.
    struct Run
    {
        qsizetype first = 0;
        qsizetype count = 0;
        qreal height = 0;
    };

    // Fills each run from the left until the next child no longer fits. With children of 160, a
    // spacing of 8 and a width of 500, the third ends at 496 and the fourth opens a new run.
    QList<Run> runs(const Context &context, qreal width) const
    {
        QList<Run> result;
        qreal x = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const qreal w = std::min(m_children[i]->naturalWidth(context), width);
            // The empty test opens the first run, which result.last() below relies on. A child
            // wider than the wrap is cut to its width, so it still fits in a run of its own.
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

} // namespace

NodePtr table(const QList<Extent> &columns, const QList<TableRow> &rows,
              const QMarginsF &cellPadding, const Grid &grid)
{
    return std::make_shared<TableNode>(columns, rows, cellPadding, grid);
}

NodePtr wrap(const QList<NodePtr> &children, qreal spacing, qreal runSpacing)
{
    return std::make_shared<WrapNode>(children, spacing, runSpacing);
}

} // namespace velmor::pdf
