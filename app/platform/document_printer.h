#pragma once

#include "main.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

class QPrinter;

namespace velmor {

// Prints a finished PDF document.
class VELMOR_APP_EXPORT DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;
    // Asks the person where and how (the system's print dialog) and prints the
    // document as the job `jobName`; nothing happens when the dialog is
    // cancelled. Throws std::runtime_error when the document cannot be printed.
    virtual QCoro::Task<> print(const QByteArray &pdf, const QString &jobName) = 0;
};

// DocumentPrinter with QPrintDialog.
class VELMOR_APP_EXPORT DialogDocumentPrinter : public DocumentPrinter
{
public:
    QCoro::Task<> print(const QByteArray &pdf, const QString &jobName) override;
};

// Draws the pages of `pdf` chosen on `printer` (all of them unless a range is
// set) as the job `jobName`, each page fitted and centred on the paper.
// Throws std::runtime_error when the PDF is unreadable or the printer refuses.
VELMOR_APP_EXPORT void printPdf(const QByteArray &pdf, const QString &jobName, QPrinter &printer);

} // namespace velmor
