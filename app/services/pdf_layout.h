#pragma once

#include "main.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QPainter;
class QPaintDevice;

// A small flow-layout layer over QPdfWriter: documents describe themselves as a
// tree of blocks (rows, columns, tables, texts, images, boxes) and the layer
// measures them, flows the body over A4 pages and paints them. Units are PDF
// points (1/72 inch); y grows downwards from the top of the page.
namespace velmor::pdf {

// A block that cannot be split and does not fit on an empty page.
class VELMOR_APP_EXPORT LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The two faces every document is set in.
struct VELMOR_APP_EXPORT Theme
{
    QString regularFamily;
    QString boldFamily;

    // Registers the two TrueType files (resource or file paths) with the font
    // database. Throws std::runtime_error when one cannot be loaded.
    static Theme load(const QString &regularPath, const QString &boldPath);
};

struct VELMOR_APP_EXPORT PageSetup
{
    QSizeF size {595.28, 841.89}; // A4 portrait
    QMarginsF margins;

    qreal contentWidth() const { return size.width() - margins.left() - margins.right(); }
    qreal contentHeight() const { return size.height() - margins.top() - margins.bottom(); }
};

struct TextStyle
{
    qreal size = 10;
    bool bold = false;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
};

// What measuring and painting need: the faces and the device whose metrics
// the text is measured with (the PDF writer itself, so both passes agree).
class VELMOR_APP_EXPORT Context
{
public:
    Context(const Theme &theme, QPaintDevice *device);
    QFont font(const TextStyle &style) const;
    QPaintDevice *device() const { return m_device; }

private:
    Theme m_theme;
    QPaintDevice *m_device;
};

class Node;
using NodePtr = std::shared_ptr<const Node>;

// A cut of a splittable block: `head` fits in the height asked for (none when
// nothing does), `tail` is what goes on (none when nothing is left).
struct Split
{
    NodePtr head;
    NodePtr tail;
};

class VELMOR_APP_EXPORT Node
{
public:
    virtual ~Node() = default;
    // The width the block wants when nothing constrains it (unwrapped text).
    virtual qreal naturalWidth(const Context &context) const = 0;
    virtual qreal height(const Context &context, qreal width) const = 0;
    virtual void paint(const Context &context, QPainter &painter, const QRectF &rect) const = 0;
    // Blocks that can break over pages (columns, texts between lines, tables
    // between rows, wraps between runs) override this; the others stay whole.
    virtual std::optional<Split> split(const Context &context, qreal width, qreal available) const;
    // Empty space that disappears where the page breaks.
    virtual bool isGap() const { return false; }
};

// How a child of a row or column, or a table column, is sized along the main axis.
struct Extent
{
    enum class Kind { Natural, Fixed, Share };
    Kind kind = Kind::Natural;
    qreal value = 0;

    static Extent natural() { return {}; }
    static Extent fixed(qreal points) { return {Kind::Fixed, points}; }
    // A share of what the natural and fixed children leave.
    static Extent share(qreal shares = 1) { return {Kind::Share, shares}; }
};

struct Item
{
    NodePtr node;
    Extent extent = Extent::natural();
    // In a column: never let a page break fall right after this child.
    bool keepWithNext = false;
};

struct BoxStyle
{
    QMarginsF padding; // inside the border
    QColor background; // invalid: none
    qreal borderWidth = 0;
    QColor borderColor;
    qreal radius = 0;
    std::optional<qreal> width; // fixed outer size, else the child's
    std::optional<qreal> height;
};

enum class Fit {
    Contain, // scaled to fit inside the box, centred
    Cover, // scaled to cover the box, centred, the overflow cut off
    Width, // as wide as given, proportions kept
};

struct Grid
{
    qreal width = 0.5;
    QColor color;
};

struct TableCell
{
    NodePtr content;
    QColor background = {}; // invalid: the row's
};

struct TableRow
{
    QList<TableCell> cells;
    QColor background = {};
};

// Positioned child of a stack.
struct Layer
{
    NodePtr node;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QMarginsF insets = {};
};

// Builders. Each gives an immutable block that can be shared between pages.
VELMOR_APP_EXPORT NodePtr text(const QString &text, const TextStyle &style);
VELMOR_APP_EXPORT NodePtr gap(qreal height);
VELMOR_APP_EXPORT NodePtr space(qreal width, qreal height = 0);
VELMOR_APP_EXPORT NodePtr rule(qreal thickness, const QColor &color);
VELMOR_APP_EXPORT NodePtr column(const QList<Item> &items);
VELMOR_APP_EXPORT NodePtr column(const QList<NodePtr> &nodes);
VELMOR_APP_EXPORT NodePtr row(const QList<Item> &items, Qt::Alignment crossAlign = Qt::AlignTop);
VELMOR_APP_EXPORT NodePtr box(NodePtr child, const BoxStyle &style);
VELMOR_APP_EXPORT NodePtr image(const QImage &image, Fit fit, const QSizeF &box = {},
                                qreal opacity = 1);
VELMOR_APP_EXPORT NodePtr stack(const QList<Layer> &layers, bool clip);
VELMOR_APP_EXPORT NodePtr table(const QList<Extent> &columns, const QList<TableRow> &rows,
                                const QMarginsF &cellPadding, const Grid &grid);
VELMOR_APP_EXPORT NodePtr wrap(const QList<NodePtr> &children, qreal spacing, qreal runSpacing);

// Decodes image file bytes (PNG, JPEG, …) no larger than needed to print them
// at about 300 dpi in `box` with `fit` (for Fit::Width only the box width
// counts). A null image when the bytes are not a readable image.
VELMOR_APP_EXPORT QImage decodeImage(const QByteArray &bytes, const QSizeF &box, Fit fit);

struct DocumentInfo
{
    QString title;
    QString author = {}; // empty: none
    QString creator = {};
    // Written as the creation date so that the same inputs give the same file;
    // none: no creation date at all.
    std::optional<QDateTime> created = {};
};

// The footer of page `page` (from 1) of `pageCount`.
using Footer = std::function<NodePtr(int page, int pageCount)>;

// Lays `body` out over as many pages as it needs, with the footer at the
// bottom of each, and gives the bytes of the PDF file. Throws LayoutError when
// a block that cannot be split is taller than a page.
VELMOR_APP_EXPORT QByteArray render(const Theme &theme, const PageSetup &page, NodePtr body,
                                    const Footer &footer, const DocumentInfo &info);

} // namespace velmor::pdf
