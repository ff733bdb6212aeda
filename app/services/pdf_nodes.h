#pragma once

// What the files of the layout layer share with each other; the documents
// include pdf_layout.h only. The blocks are defined by kind (pdf_layout.cpp:
// texts, columns and rows; pdf_boxes.cpp: boxes, images and stacks;
// pdf_table.cpp: tables and wraps), and pdf_file.cpp lays them out over the
// pages of the PDF file it writes.

#include "pdf_layout.h"

namespace velmor::pdf {

// Measures are compared with this slack so that rounding never pushes a block
// that fits exactly onto the next page.
inline constexpr qreal kSlack = 0.01;

inline qreal horizontal(const QMarginsF &m)
{
    return m.left() + m.right();
}

inline qreal vertical(const QMarginsF &m)
{
    return m.top() + m.bottom();
}

// The sizes along one axis of children sized by `extents` (`naturals`: the
// natural size of each, read for the natural ones only) in `available`.
QList<qreal> distribute(const QList<Extent> &extents, const QList<qreal> &naturals,
                        qreal available);

// Cuts the body into one block per page of `height`. Throws LayoutError when
// a block that cannot be split is taller than that.
QList<NodePtr> paginate(const Context &context, NodePtr body, qreal width, qreal height);

} // namespace velmor::pdf
