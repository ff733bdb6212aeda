#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace velmor::test {

// A PDF file read back the way a viewer reads it: its pages' text, sizes and
// document information. Text runs of a page are joined by line breaks.
struct PdfText
{
    QStringList pages;
    QList<QSizeF> pageSizes; // points
    QString title;
    QString author;
    QString creator;
    QString creationDate; // as stored (D:…), empty when none

    QString all() const { return pages.join(QLatin1Char('\n')); }
    // How many times `needle` occurs on all pages.
    int count(const QString &needle) const;
};

// Reads the bytes with QPdfDocument; fails the running test when they do not load.
PdfText readPdf(const QByteArray &pdf);

// Where `needle` (its first occurrence on page `page`, from 0) is drawn, in
// points from the top left of the page; an empty rect when it is not there.
QRectF textBounds(const QByteArray &pdf, int page, const QString &needle);

// The colour painted at `point` (points from the top left) of page `page`.
QColor colorAt(const QByteArray &pdf, int page, const QPointF &point);

// True when the two colours differ by at most `tolerance` in each channel.
bool near(const QColor &a, const QColor &b, int tolerance = 6);

} // namespace velmor::test
