// Building the printed documents: a long quote with its images, a site report
// with six full-size phone photos, and the expenses summary of a busy site.

#include "db.h"
#include "pdf_service.h"
#include "settings.h"
#include "site_pdf.h"
#include "timing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace velmor;

namespace {

// Encodes the image in memory, then turns the file's bytes into Base64 text, the form in which
// settings, quotes and reports carry their images here. A quality of -1 leaves the setting to Qt's
// writer for the format.
QString base64(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return QString::fromLatin1(bytes.toBase64());
}

// A picture with the gradients, edges and sensor noise of a phone photo, so
// that it compresses like one.
QImage photo(int width, int height, int seed)
{
    // Four bytes per pixel, which is what lets the noise loop below treat each scan line as an
    // array of QRgb.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    // The modulo keeps hues within the 0 to 359 that fromHsv accepts: seed 10 gives 400 % 360 = 40
    // at the top and 520 % 360 = 160 at the bottom.
    sky.setColorAt(0, QColor::fromHsv(seed * 40 % 360, 90, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 40 + 120) % 360, 140, 90));
    painter.fillRect(image.rect(), sky);
    // A fixed seed per picture repeats the same shapes and noise from one run to the next, so that
    // times and sizes can be compared.
    QRandomGenerator random(seed);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120, 60 + random.bounded(180)));
        painter.setPen(Qt::NoPen);
        painter.drawRect(random.bounded(width), random.bounded(height), random.bounded(width / 4),
                         random.bounded(height / 4));
    }
    // Painting has to end before the loop below writes to the same pixels directly.
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // From -4 to 4, the same for the three channels, so that it shifts brightness more
            // than colour. The clamp matters because qRgb keeps only the low eight bits: a red of
            // 254 plus 4 would come out as 2 instead of 255.
            const int noise = int(random.bounded(9)) - 4;
            const QRgb p = line[x];
            line[x]
                = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                       std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    return image;
}

QImage drawing(int width, int height, const QColor &ink)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, width / 40.0));
    painter.drawEllipse(QRectF(width * 0.1, height * 0.1, width * 0.8, height * 0.8));
    painter.drawLine(QPointF(0, height * 0.7), QPointF(width, height * 0.3));
    return image;
}

// Fills in the company's details and its three images. It writes through Settings, so main calls
// it once the store is open and the settings are loaded. PNG keeps the transparency of the
// signature and the stamp, which JPEG would lose.
void fillSettings()
{
    Settings &settings = Settings::instance();
    settings.setMany({
        {QStringLiteral("company_name"), QStringLiteral("Électricité Kivu SARL")},
        {QStringLiteral("company_slogan"), QStringLiteral("Installations électriques et solaires")},
        {QStringLiteral("company_address"), QStringLiteral("12, avenue du Lac\nGoma")},
        {QStringLiteral("company_phone"), QStringLiteral("+243 990 000 000")},
        {QStringLiteral("company_email"), QStringLiteral("contact@kivu.example")},
        {QStringLiteral("company_legal"), QStringLiteral("RCCM CD/GOM/21-B-00123 · NIF A1234567B")},
        {QStringLiteral("footer_note"), QStringLiteral("Banque : 0001-2345-6789")},
        {QStringLiteral("logo_b64"), base64(photo(800, 800, 1), "PNG")},
        {QStringLiteral("signature_b64"), base64(drawing(900, 360, Qt::darkBlue), "PNG")},
        {QStringLiteral("stamp_b64"), base64(drawing(700, 700, Qt::darkRed), "PNG")},
    });
}

// A quote of 100 lines with labour, contingency, discount and tax all set, so that none of these
// amounts is zero. The client's signature travels in the quote itself, while the company's comes
// from the settings.
Quote longQuote()
{
    Quote quote;
    quote.number = QStringLiteral("DEV-2026-0042");
    quote.date = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    quote.clientName = QStringLiteral("Jean Dupont");
    quote.clientAddress = QStringLiteral("45, rue de la Paix, Bukavu");
    quote.subject = QStringLiteral("Installation solaire de 5 kWc");
    quote.laborValue = 15;
    quote.contingencyValue = 5;
    quote.discountValue = 3;
    quote.taxPercent = 16;
    quote.notes = QStringLiteral("Délai d'exécution : deux semaines.");
    quote.clientSignature = base64(drawing(600, 240, Qt::black), "PNG");
    for (int i = 1; i <= 100; ++i) {
        QuoteItem item;
        item.designation = QStringLiteral("Article %1 – câble souple 2,5 mm² ").arg(i)
            + QStringLiteral("avec gaine ").repeated(i % 5);
        item.qty = i % 4 + 1;
        item.unitPrice = 12.5 * i;
        quote.items << item;
    }
    return quote;
}

SiteReport reportWithPhotos()
{
    SiteReport report;
    report.type = ReportType::intervention;
    report.number = QStringLiteral("BI-2026-0007");
    report.date = QDateTime(QDate(2026, 3, 7), QTime(9, 30));
    report.title = QStringLiteral("Remplacement de l'onduleur");
    report.description = QStringLiteral("L'onduleur ne démarre plus après l'orage.");
    report.actions = QStringLiteral("Onduleur remplacé, installation testée.");
    report.technician = QStringLiteral("Paul K.");
    report.hours = 3.5;
    report.clientName = QStringLiteral("Jean Dupont");
    report.clientSignature = base64(drawing(600, 240, Qt::black), "PNG");
    // Seeds 10 to 15 give each photo its own colours, shapes and noise, so the document holds six
    // different images rather than one repeated.
    for (int i = 0; i < 6; ++i)
        report.photos << base64(photo(bench::sized(4000), bench::sized(3000), 10 + i), "JPEG",
                                85); // 12 megapixels
    return report;
}

// Expenses spread over four categories and the 90 days from 1 January to 31 March 2026. They are
// not in date order as a whole: the expense at index 90 falls on 1 January again, with an amount
// of 10 + 90 * 3.25 = 302.50.
QList<Expense> manyExpenses()
{
    const QStringList categories {QStringLiteral("Matériel"), QStringLiteral("Transport"),
                                  QStringLiteral("Main-d'œuvre"), QStringLiteral("Divers")};
    QList<Expense> expenses;
    for (int i = 0; i < bench::sized(500); ++i) {
        Expense expense;
        expense.date = QDateTime(QDate(2026, 1, 1).addDays(i % 90), QTime(8, 0));
        expense.category = categories[i % categories.size()];
        expense.description = QStringLiteral("Achat numéro %1").arg(i + 1);
        expense.amount = 10 + i * 3.25;
        expenses << expense;
    }
    return expenses;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QGuiApplication is constructed, since that is when Qt picks its
    // platform plugin. The offscreen one needs no display; a platform already chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    // The store lives in a temporary folder, so the benchmark starts from its own settings and
    // leaves the user's alone.
    AppDb::instance().init(folder.path());
    Settings::instance().load();
    fillSettings();

    Site site;
    site.name = QStringLiteral("Villa Mwangaza");
    site.clientName = QStringLiteral("Jean Dupont");
    site.budget = 250000;
    site.currency = QStringLiteral("USD");

    // The samples are built before any timing, so that drawing and compressing the photos does not
    // count in the figures.
    const Quote quote = longQuote();
    const SiteReport report = reportWithPhotos();
    const QList<Expense> expenses = manyExpenses();
    PdfService::pdfTheme(); // fonts are loaded once per run, before the first document

    // The first build decodes the images; later ones find them decoded.
    QByteArray pdf;
    // One run only: with more, the median would come from builds that find the images already
    // decoded.
    bench::print("quote_pdf_first",
                 bench::medianMs(1, [&] { pdf = PdfService::build(quote, DocType::quote); }));
    bench::print("quote_pdf",
                 bench::medianMs(15, [&] { pdf = PdfService::build(quote, DocType::quote); }));
    // The lambdas assign to the shared variable, so this is the size of the last document built.
    bench::print("quote_pdf_size", pdf.size(), "bytes");
    bench::print("report_pdf_first",
                 bench::medianMs(1, [&] { pdf = SitePdf::report(site, report); }));
    bench::print("report_pdf", bench::medianMs(7, [&] { pdf = SitePdf::report(site, report); }));
    bench::print("report_pdf_size", pdf.size(), "bytes");
    bench::print("expenses_pdf",
                 bench::medianMs(15, [&] { pdf = SitePdf::expenses(site, expenses); }));
    bench::print("expenses_pdf_size", pdf.size(), "bytes");
    // Closed while the folder still exists: QTemporaryDir deletes it when main returns.
    AppDb::instance().close();
    return 0;
}
