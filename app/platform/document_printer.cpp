/*
 * Prints a finished PDF by turning each chosen page into an image and painting it on a QPrinter.
 * The print dialog comes first: it opens without blocking, the coroutine waits for its finished
 * signal, and an accepted dialog leaves its printer set up for printPdf, which takes the page
 * range and resolution from it.
 */
#include "document_printer.h"

#include "pdf_pages.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <qcorosignal.h>

#include <algorithm>
#include <stdexcept>

namespace velmor {

namespace {

// Finer than this adds memory, not visible sharpness, to a printed page.
constexpr qreal maxPrintDpi = 300;

} // namespace

void printPdf(const QByteArray &pdf, const QString &jobName, QPrinter &printer)
{
    PdfPages pages(pdf);
    printer.setDocName(jobName);
    // The printer counts pages from 1 and uses 0 for no range: 2 to 3 becomes indexes 1 and 2, and
    // a last page past the end is cut to the document's.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pages.pageCount()) - 1
                                          : pages.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("L'imprimante a refusé le document.");
    const qreal dpi = std::min<qreal>(printer.resolution(), maxPrintDpi);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        const QRectF paper = painter.viewport();
        const QSizeF points = pages.pageSize(page);
        const QSizeF fitted = points.scaled(paper.size(), Qt::KeepAspectRatio);
        const QRectF target(paper.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
        // Page sizes are in points, 72 to the inch: 595 × 842 at 300 dpi renders as 2479 × 3508
        // pixels.
        const QImage image = pages.render(page, (points * dpi / 72.0).toSize());
        painter.drawImage(target, image);
    }
    painter.end();
}

QCoro::Task<> DialogDocumentPrinter::print(const QByteArray &pdf, const QString &jobName)
{
    // Parsed before the dialog exists, so an unreadable PDF throws without asking the person
    // anything.
    const int pageCount = PdfPages(pdf).pageCount();
    // The dialog keeps a pointer to the printer until it is deleted, which
    // happens later than this frame ends: the printer goes with it.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    const auto release = qScopeGuard([dialog] { dialog->deleteLater(); });
    printer->setDocName(jobName);
    dialog->setMinMax(1, pageCount);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QPrintDialog::finished);
    if (result == QDialog::Accepted)
        printPdf(pdf, jobName, *printer);
}

} // namespace velmor
