/*
 * Lays out texts, spaces, rules, columns and rows, and cuts a body into pages. Sizes are settled
 * from the top down: a parent picks a width for each child, asks for the height at that width, and
 * repeats the same computation when it paints. Rows share out their width through distribute(),
 * while paginate() cuts off one page after another through split(), which columns pass on to the
 * child that crosses the page end. Texts cache their line layouts, as the same widths are asked
 * for again and again.
 */
#include "pdf_layout.h"
#include "pdf_nodes.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// The faces, texts, spaces, rules, columns and rows, and the cut of a body
// into pages.

namespace velmor::pdf {

namespace {

// How far a word may run past the width of its text before it is broken.
constexpr qreal kOverhang = 2;

// ---- text ----------------------------------------------------------------

class TextNode : public Node
{
public:
    // QTextLayout breaks lines at a line separator, not at a newline. One character replaces one,
    // so positions in the text stay the same.
    TextNode(QString text, const TextStyle &style)
        : m_text(std::move(text))
        , m_style(style)
    {
        m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    qreal naturalWidth(const Context &context) const override
    {
        // Computed once per node, as neither text nor style changes after construction.
        if (!m_natural) {
            // Laid out without a limit, each paragraph on one line.
            const Laid &wide = laid(context, 1e6);
            qreal width = 0;
            for (int i = 0; i < wide.layout->lineCount(); ++i)
                width = std::max(width, wide.layout->lineAt(i).naturalTextWidth());
            // The slack keeps a text that is given exactly its natural width from wrapping through
            // rounding.
            m_natural = width + kSlack;
        }
        return *m_natural;
    }

    qreal height(const Context &context, qreal width) const override
    {
        // Even an empty text has one line in QTextLayout, so there is a last bottom and an empty
        // text takes the height of a line.
        return laid(context, width).bottoms.last();
    }

    void paint(const Context &context, QPainter &painter, const QRectF &rect) const override
    {
        const Laid &lines = laid(context, rect.width());
        painter.setPen(m_style.color);
        lines.layout->draw(&painter, rect.topLeft());
    }

    // Cuts between lines. With line bottoms at 12, 24 and 36 and 25 available, two lines fit, and
    // the tail starts with the first character of the third.
    std::optional<Split> split(const Context &context, qreal width, qreal available) const override
    {
        const Laid &lines = laid(context, width);
        qsizetype fit = 0;
        while (fit < lines.bottoms.size() && lines.bottoms[fit] <= available + kSlack)
            ++fit;
        if (fit == lines.bottoms.size())
            return Split {shared_from(), nullptr};
        // Not even one line fits: no head tells the column to move the whole text to the next
        // page.
        if (fit == 0)
            return Split {nullptr, shared_from()};
        const int cut = lines.layout->lineAt(int(fit)).textStart();
        QString head = m_text.left(cut);
        // A separator left at the end would add an empty line to the head and make it taller than
        // the space measured for it.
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

    // Copies the node with its caches. The copies share a QTextLayout, which is fine because
    // layOut() puts a new one in the slot instead of changing the old.
    NodePtr shared_from() const { return std::make_shared<TextNode>(*this); }

    // Gives the cached lines for `width`, laying them out when the slot holds another width. The
    // reference points into the slot, so the next call with a different width for the same slot
    // changes what it shows. The context is not part of the key: a node should be measured and
    // painted with the same one.
    const Laid &laid(const Context &context, qreal width) const
    {
        // Two slots, so that asking for the natural width does not throw away the lines laid out
        // for the real width, and the reverse.
        Laid &slot = width >= 1e6 ? m_wide : m_fitted;
        if (slot.layout && qFuzzyIsNull(slot.width - width))
            return slot;
        // Words wrap at their boundaries; a word may overhang its width a
        // little (as a word set in a cell runs into the cell's padding), and
        // only a word much wider is broken.
        if (layOut(context, slot, width, QTextOption::WordWrap) > width + kOverhang)
            layOut(context, slot, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
        // At width 50 a word of 51.5 stays whole and overhangs; one of 60 triggers the second
        // layout, which replaces the first in the slot.
        return slot;
    }

    // Gives the widest line.
    qreal layOut(const Context &context, Laid &slot, qreal width, QTextOption::WrapMode mode) const
    {
        slot.width = width;
        // Laid out for the output device, so the widths measured are those of the page that is
        // painted.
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
            // The width must be set before the line is measured, as it decides which words the
            // line holds.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            // The font's ascent and descent (QTextLine::height() rounds up to
            // whole points).
            y += line.ascent() + line.descent();
            // Bottoms add up from the top of the text, so split() can compare them directly with
            // the space available.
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
    // Tells a column that this space may vanish at a page break; a plain space stays.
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
    // A rule asks for no width and fills what it is given, so as a natural child of a row it would
    // get none.
    qreal naturalWidth(const Context &) const override { return 0; }
    qreal height(const Context &, qreal) const override { return m_thickness; }
    void paint(const Context &, QPainter &painter, const QRectF &rect) const override
    {
        // Draws its own thickness even when the rectangle given is higher.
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
        // A share child counts with its own content height here, as there is no spare height to
        // divide yet; it stretches only in paint().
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
        // With 100 given and 40 taken by the others, shares of 1 and 2 get 20 and 40. When the
        // others already take everything, shares get nothing.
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

    // Fills the head with whole items until one crosses the limit, splits that one if it can, and
    // leaves the rest to the tail. With items of 30, 30 and 50 and 80 available, the third is
    // asked to split at 20.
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
            // Only natural items are cut: a fixed or share height belongs to the item as a whole,
            // and neither part could keep it.
            if (item.extent.kind == Extent::Kind::Natural)
                cut = item.node->split(context, width, available - y);
            if (cut && cut->head) {
                // The head part must not keep with the next item, or the loop below would push it
                // into the tail again; the flag goes with the last part.
                head << Item {cut->head, item.extent, false};
                if (cut->tail)
                    tail << Item {cut->tail, item.extent, item.keepWithNext};
            } else {
                tail << item;
            }
            // The item at the limit is already dealt with, so the remainder added below starts
            // after it.
            ++i;
            break;
        }
        tail << m_items.mid(i);
        // A heading stays with what follows it; space at a page break is dropped.
        while (!head.isEmpty() && (head.last().keepWithNext || head.last().node->isGap())) {
            // Taken from the end of the head and put at the front of the tail, so several kept
            // items in a row stay in order. This can empty the head, which then comes back as
            // null.
            if (!head.last().node->isGap())
                tail.prepend(head.last());
            head.removeLast();
        }
        // Runs after the headings have moved, so that only gaps really at the top of the next page
        // are dropped.
        while (!tail.isEmpty() && tail.first().node->isGap())
            tail.removeFirst();
        return Split {head.isEmpty() ? nullptr : std::make_shared<ColumnNode>(head),
                      tail.isEmpty() ? nullptr : std::make_shared<ColumnNode>(tail)};
    }

private:
    static qreal itemHeight(const Context &context, const Item &item, qreal width)
    {
        // A fixed extent replaces the height of the content, which is not measured at all.
        return item.extent.kind == Extent::Kind::Fixed ? item.extent.value
                                                       : item.node->height(context, width);
    }

    QList<Item> m_items;
};

// A row has no split(): it stays in one piece and moves to the next page when it does not fit.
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
        // Share children count with their natural width, so a row that is itself sized naturally
        // leaves them room.
        for (const Item &item : m_items)
            sum += item.extent.kind == Extent::Kind::Fixed ? item.extent.value
                                                           : item.node->naturalWidth(context);
        return sum;
    }

    qreal height(const Context &context, qreal width) const override
    {
        // Widths come first, as the height of a wrapped text depends on them; the tallest child
        // sets the height of the row.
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
            // Each child keeps its own height and is only shifted: 20 high in a row of 50, it
            // starts 15 down when centred and 30 down at the bottom.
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
            // distribute() reads the natural size of natural children only, so the others are not
            // measured; the 0 keeps both lists in step.
            naturals << (item.extent.kind == Extent::Kind::Natural
                             ? item.node->naturalWidth(context)
                             : 0);
        }
        return distribute(extents, naturals, width);
    }

    QList<Item> m_items;
    Qt::Alignment m_crossAlign;
};

} // namespace

// Fixed sizes come first, then natural ones, and shares divide the rest. Of 200 available, a fixed
// 50 and naturals of 60 and 40 leave 50, so shares of 1 and 3 get 12.5 and 37.5. Both lists must
// have the same length. Fixed sizes are never reduced, so the sum can exceed `available`.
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

// Cuts the body until nothing is left, one head per page. A null body still gives one empty page,
// so the caller has at least one to paint.
QList<NodePtr> paginate(const Context &context, NodePtr body, qreal width, qreal height)
{
    QList<NodePtr> pages;
    NodePtr rest = std::move(body);
    while (rest) {
        // The same slack as in the splits, so that a body ending right at the limit is not cut for
        // a rounding error.
        if (rest->height(context, width) <= height + kSlack) {
            pages << rest;
            break;
        }
        const std::optional<Split> cut = rest->split(context, width, height);
        // No head on a full empty page means that no later page would do better; going on would
        // loop for ever.
        if (!cut || !cut->head)
            throw LayoutError("Un élément du document est plus haut qu'une page.");
        pages << cut->head;
        rest = cut->tail;
    }
    if (pages.isEmpty())
        pages << column(QList<NodePtr> {});
    return pages;
}

// Nodes are indivisible unless they override this. A column treats the empty result like a missing
// head and moves the node whole.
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
        // Failures are not remembered, so a later call with the same path tries again.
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

// The device is kept as a pointer and not owned: it must outlive the use of the context.
Context::Context(const Theme &theme, QPaintDevice *device)
    : m_theme(theme)
    , m_device(device)
{
}

QFont Context::font(const TextStyle &style) const
{
    QFont font(style.bold ? m_theme.boldFamily : m_theme.regularFamily);
    // Asked for besides the family, as a regular and a bold face may carry the same family name
    // and then differ by weight only.
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(style.size);
    // Hinting would fit glyphs to the pixel grid and change their widths, while a PDF is shown at
    // any scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

NodePtr text(const QString &text, const TextStyle &style)
{
    return std::make_shared<TextNode>(text, style);
}

// No width, so a gap does not widen its column; it disappears at a page break, unlike space().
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
    // Items made from the node alone take the defaults of Item for the extent and for keeping with
    // the next.
    for (const NodePtr &node : nodes)
        items << Item {node};
    return column(items);
}

NodePtr row(const QList<Item> &items, Qt::Alignment crossAlign)
{
    return std::make_shared<RowNode>(items, crossAlign);
}

} // namespace velmor::pdf
