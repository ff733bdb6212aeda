/*
 * Exercises the platform layer against temporary folders and data made in memory: file filters and
 * dialogs, picture conversion, sharing, printing and PDF preview. Small fakes replace the
 * directories, the link opener and the file picker, so a test decides what each of them answers.
 * Several tests hand these fakes to a QmlUi and check that a failure becomes a toast and an empty
 * result. Coroutine results are taken with test::await, but the dialog test first starts the task,
 * drives the dialog on screen, and only then awaits.
 */
#include "await.h"
#include "document_printer.h"
#include "file_dialog.h"
#include "file_picker.h"
#include "files.h"
#include "link_opener.h"
#include "pdf_pages.h"
#include "qml_ui.h"
#include "sharer.h"
#include "standard_dirs.h"
#include "test_main.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace velmor;
using velmor::test::readFile;
using velmor::test::shownFileDialog;

namespace {

// Gives fixed paths, so files land in folders the test owns and deletes. data() is empty because
// no test here uses it.
class FolderDirs : public StandardDirs
{
public:
    explicit FolderDirs(QString temporary, QString documents = {})
        : m_temporary(std::move(temporary))
        , m_documents(std::move(documents))
    {
    }
    QString data() const override { return {}; }
    QString documents() const override { return m_documents; }
    QString temporary() const override { return m_temporary; }

private:
    QString m_temporary;
    QString m_documents;
};

// Keeps each URL instead of opening it, so no window appears during a run. The URL is recorded
// even when `answer` is false, which lets a test simulate a desktop that refuses to open the
// folder.
class RecordingLinks : public LinkOpener
{
public:
    QList<QUrl> opened;
    bool answer = true;
    bool open(const QUrl &url) override
    {
        opened << url;
        return answer;
    }
};

// A dialog whose chosen file turns out unreadable (a file locked by another
// program, a drive pulled out meanwhile).
class UnreadablePicker : public FilePicker
{
public:
    QCoro::Task<QList<PickedFile>> pick(const FileFilter &, bool) override
    {
        throw std::runtime_error("Impossible de lire « reçu.jpg » : Permission refusée");
        // Never reached, yet needed: a co_return is what makes this function a coroutine. The
        // exception is then stored in the task and thrown again where the caller awaits; without
        // this line it would leave pick() at the call itself.
        co_return {};
    }
    QCoro::Task<QString> pickPath(const FileFilter &) override { co_return {}; }
    QCoro::Task<QString> pickSavePath(const QString &, const FileFilter &) override
    {
        co_return {};
    }
};

// A dialog that gives `files` as they are.
class FixedPicker : public FilePicker
{
public:
    explicit FixedPicker(QList<PickedFile> files)
        : m_files(std::move(files))
    {
    }
    // Ignores the filter and the single or multiple choice. The member is copied into the result,
    // so a second call gives the same files.
    QCoro::Task<QList<PickedFile>> pick(const FileFilter &, bool) override { co_return m_files; }
    QCoro::Task<QString> pickPath(const FileFilter &) override { co_return {}; }
    QCoro::Task<QString> pickSavePath(const QString &, const FileFilter &) override
    {
        co_return {};
    }

private:
    QList<PickedFile> m_files;
};

// A 40 × 30 picture: red on the left half, blue on the right, half
// transparent when `transparent`.
QImage twoColours(bool transparent)
{
    // RGB32 has no alpha channel, so the encoders get an opaque picture; ARGB32 keeps the 128 set
    // below.
    QImage image(40, 30, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int alpha = transparent ? 128 : 255;
    image.fill(QColor(220, 30, 30, alpha));
    QPainter painter(&image);
    // Source mode replaces the pixels under the rectangle. The default mode would blend the
    // half-transparent blue over the red: alpha would rise from 128 to about 192 and red to about
    // 93, above the limit of 80 that the conversion test allows on the right half.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(20, 0, 20, 30, QColor(30, 30, 220, alpha));
    return image;
}

// The buffer writes straight into `bytes`. The format must be named because a buffer has no file
// extension to deduce it from.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A new QPdfWriter already has its first page, so newPage() is called only between pages: three
// pages take two calls. Asking for 0 would still give a document of one blank page.
QByteArray pdfWithPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Page %1").arg(page + 1));
    }
    // Ending the painter writes the closing part of the PDF into the buffer. It has to happen
    // before `bytes` is returned, or the copy could be cut short.
    painter.end();
    return bytes;
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void nameFilterOffersTheExtensions_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("images");
        QTest::addColumn<QString>("filter");
        // Each extension is listed in both cases, since some dialogs match patterns
        // case-sensitively. The given case does not matter: "xlsx" and "CSV" both get an
        // upper-case label and a lower-case pattern followed by an upper-case one.
        QTest::newRow("spreadsheets")
            << QStringList {"xlsx", "CSV"} << false << "XLSX, CSV (*.xlsx *.XLSX *.csv *.CSV)";
        QTest::newRow("anything") << QStringList() << false << "";
    }

    void nameFilterOffersTheExtensions()
    {
        QFETCH(QStringList, extensions);
        QFETCH(bool, images);
        QFETCH(QString, filter);
        QCOMPARE(nameFilter(FileFilter {extensions, images}), filter);
    }

    // Every picture this Qt reads is offered, WebP and TIFF among them.
    void imagesFilterOffersEveryReadableFormat()
    {
        const QString filter = nameFilter(FileFilter {{}, true});
        QVERIFY2(filter.startsWith("Images ("), qPrintable(filter));
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        // WebP and TIFF come from optional Qt image plugins. Without this check, a machine lacking
        // them would pass the loop below without having tested either.
        QVERIFY(formats.contains("webp") && formats.contains("tiff"));
        for (const QByteArray &format : formats) {
            // Qt may list PDF among its image formats when its PDF plugin is installed; the filter
            // must leave it out, as the last check confirms.
            if (format != "pdf") {
                const QString pattern = "*." + QString::fromLatin1(format);
                QVERIFY2(filter.contains(pattern + " " + pattern.toUpper()), format.constData());
            }
        }
        QVERIFY(!filter.contains("*.pdf"));
    }

    // The expected name follows the stored format. An unconverted file keeps its own extension,
    // hence "photo.jpeg"; a converted one becomes ".jpg" when opaque and ".png" when it has
    // transparency, which JPEG cannot hold.
    void picturesBecomeWhatDocumentsDraw_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("name"); // after the conversion
        QTest::addColumn<QByteArray>("stored"); // the format after the conversion
        QTest::newRow("PNG as it is")
            << QByteArray("png") << true << "photo.png" << QByteArray("png");
        QTest::newRow("JPEG as it is")
            << QByteArray("jpeg") << false << "photo.jpeg" << QByteArray("jpeg");
        QTest::newRow("WebP photo")
            << QByteArray("webp") << false << "photo.jpg" << QByteArray("jpeg");
        QTest::newRow("TIFF with transparency")
            << QByteArray("tiff") << true << "photo.png" << QByteArray("png");
        QTest::newRow("BMP") << QByteArray("bmp") << false << "photo.jpg" << QByteArray("jpeg");
    }

    // A picture in another format than PNG or JPEG is converted, its size
    // and colours kept; PNG and JPEG are kept byte for byte.
    void picturesBecomeWhatDocumentsDraw()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, transparent);
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        const QByteArray bytes = encoded(twoColours(transparent), format);
        const PickedFile picked {"photo." + QString::fromLatin1(format), bytes};

        const PickedFile picture = documentPicture(picked);
        QCOMPARE(picture.name, name);
        // Only an unconverted picture can be compared byte for byte; a converted one is judged by
        // its format, size and colours below.
        if (format == stored)
            QCOMPARE(picture.bytes, bytes);
        QBuffer buffer;
        buffer.setData(picture.bytes);
        QImageReader reader(&buffer);
        // The buffer carries no file name, so the format is detected from the bytes themselves. A
        // file renamed without being converted would fail here.
        QCOMPARE(reader.format(), stored);
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(40, 30));
        // Both points lie 15 pixels from the seam at x = 20, out of reach of the colour bleeding
        // JPEG causes there. The limits of 180 and 80 leave room for lossy compression around the
        // painted values 220 and 30.
        const QColor left = image.pixelColor(5, 15), right = image.pixelColor(35, 15);
        QVERIFY(left.red() > 180 && left.blue() < 80);
        QVERIFY(right.blue() > 180 && right.red() < 80);
        QCOMPARE(left.alpha() < 255, transparent);
    }

    void unreadablePictureIsAnError()
    {
        // The name has a picture extension, so the error can only come from the content.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 documentPicture({"reçu.webp", QByteArray("pas une image")}));
    }

    // The screens get pictures as PNG or JPEG; a file that is no picture
    // gives nothing and the person the reason.
    void uiGivesPicturesTheDocumentsDraw()
    {
        PlatformServices services;
        services.files = std::make_unique<FixedPicker>(
            QList<PickedFile> {{"reçu.bmp", encoded(twoColours(false), "bmp")}});
        QmlUi ui(std::move(services));
        const QList<PickedFile> files = test::await(ui.pickFiles(FileFilter {{}, true}, true));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].name, "reçu.jpg");
        // Naming the format makes Qt decode the bytes as JPEG; if they were anything else the
        // image would be null and its size 0 × 0.
        QCOMPARE(QImage::fromData(files[0].bytes, "JPEG").size(), QSize(40, 30));

        PlatformServices broken;
        broken.files = std::make_unique<FixedPicker>(
            QList<PickedFile> {{"reçu.webp", QByteArray("pas une image")}});
        QmlUi brokenUi(std::move(broken));
        QStringList toasts;
        connect(&brokenUi, &QmlUi::toastRequested, this,
                [&](const QString &text) { toasts << text; });
        QVERIFY(test::await(brokenUi.pickFiles(FileFilter {{}, true}, false)).isEmpty());
        // Comparing the whole list also proves that the person is told once, not twice.
        QCOMPARE(toasts, QStringList {"« reçu.webp » n’est pas une image lisible."});
    }

    // The first dialog opens in the documents folder, the next ones where
    // the last file was chosen; a cancelled dialog changes nothing.
    void dialogsOpenInTheLastFolderUsed()
    {
        // Two distinct folders, so that a dialog opening in the wrong one cannot pass by chance.
        QTemporaryDir documents, elsewhere;
        const QString rates = QDir(elsewhere.path()).filePath("tarifs.csv");
        QFile file(rates);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file has to exist on disk: a dialog for opening files refuses a missing one when
        // accepted.
        file.write("a;b\n");
        file.close();
        DialogFilePicker picker(FolderDirs({}, documents.path()));

        // The task runs as far as showing the dialog and is then kept aside. Awaiting it right
        // here would block, since the lines that answer the dialog come afterwards.
        QCoro::Task<QString> opened = picker.pickPath(FileFilter {{"csv"}, false});
        QTRY_VERIFY(shownFileDialog());
        QCOMPARE(shownFileDialog()->directory().absolutePath(),
                 QDir(documents.path()).absolutePath());
        // accept() is then called through QDialog because QFileDialog declares it protected; being
        // virtual, it still runs QFileDialog's own version.
        shownFileDialog()->selectFile(rates);
        // The dialog's own check of the choice, as its button runs it.
        static_cast<QDialog *>(shownFileDialog())->accept();
        QCOMPARE(test::await(std::move(opened)), rates);

        // A save dialog starts in the folder left by the open dialog, so both kinds share the same
        // memory.
        QCoro::Task<QString> saved = picker.pickSavePath("copie.db", FileFilter {{"db"}, false});
        QTRY_VERIFY(shownFileDialog());
        QCOMPARE(shownFileDialog()->directory().absolutePath(),
                 QDir(elsewhere.path()).absolutePath());
        shownFileDialog()->reject();
        // Cancelling gives an empty path, not an exception.
        QCOMPARE(test::await(std::move(saved)), QString());

        // This third dialog shows that the cancelled one neither cleared the remembered folder nor
        // went back to the documents folder.
        QCoro::Task<QString> again = picker.pickPath(FileFilter {{"csv"}, false});
        QTRY_VERIFY(shownFileDialog());
        QCOMPARE(shownFileDialog()->directory().absolutePath(),
                 QDir(elsewhere.path()).absolutePath());
        shownFileDialog()->reject();
        // Lets the coroutine finish while `picker` still exists.
        test::await(std::move(again));
    }

    void pickedFilesCarryNameAndBytes()
    {
        QTemporaryDir folder;
        const QString logo = folder.filePath(QStringLiteral("logo.png"));
        const QString rates = folder.filePath(QStringLiteral("tarifs été.csv"));
        for (const auto &[path, bytes] :
             {std::pair {logo, QByteArray("\x89PNG")}, std::pair {rates, QByteArray("a;b\n")}}) {
            // The file is local to the loop body, so it is flushed and closed before
            // readPickedFiles() opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Results come in the order of the paths, and each name is the last part of its path,
        // accents and spaces included.
        const QList<PickedFile> files = readPickedFiles({logo, rates});
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].name, QStringLiteral("logo.png"));
        QCOMPARE(files[0].bytes, QByteArray("\x89PNG"));
        QCOMPARE(files[1].name, QStringLiteral("tarifs été.csv"));
        QCOMPARE(files[1].bytes, QByteArray("a;b\n"));
    }

    void unreadablePickedFileIsAnError()
    {
        QTemporaryDir folder;
        // The temporary folder is new and empty, so this path surely does not exist.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 readPickedFiles({folder.filePath(QStringLiteral("absent.csv"))}));
    }

    void shareWritesIntoTheVelmorFolderAndOpensIt()
    {
        QTemporaryDir temporary;
        FolderDirs dirs(temporary.path());
        RecordingLinks links;
        FolderSharer sharer(dirs, links);
        // Nothing creates this folder beforehand; the first share has to.
        const QString folder = QDir(temporary.path()).filePath(QStringLiteral("Velmor"));

        const QString said
            = test::await(sharer.share("%PDF-1", QStringLiteral("Devis_DEV-1.pdf")));
        const QString path = QDir(folder).filePath(QStringLiteral("Devis_DEV-1.pdf"));
        QCOMPARE(readFile(path), QByteArray("%PDF-1"));
        // The message shows the path as the system writes it, with backslashes on Windows, so the
        // expected path is converted too.
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
        // The folder is opened, not the document, and just once for this first share.
        QCOMPARE(links.opened, QList<QUrl> {QUrl::fromLocalFile(folder)});

        // Sharing the same name again replaces the file.
        test::await(sharer.share("%PDF-2", QStringLiteral("Devis_DEV-1.pdf")));
        QCOMPARE(readFile(path), QByteArray("%PDF-2"));
    }

    // An empty `written` means the name must be refused. "../../rapport.pdf" is reduced to its
    // last part, "rapport.pdf"; ".." has no part left that could name a file.
    void shareKeepsTheFileInItsFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("written");
        QTest::newRow("folders in the name") << "../../rapport.pdf"
                                             << "rapport.pdf";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("parent folder") << ".."
                                       << "";
    }

    void shareKeepsTheFileInItsFolder()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, written);
        QTemporaryDir temporary;
        const QString folder = QDir(temporary.path()).filePath(QStringLiteral("Velmor"));
        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeIntoFolder(folder, fileName, "x"));
            // Joined to the folder, ".." would lead up to `temporary`, so this is where a stray
            // file would show.
            QCOMPARE(QDir(temporary.path()).entryList(QDir::Files).size(), 0);
        } else {
            QCOMPARE(writeIntoFolder(folder, fileName, "x"), QDir(folder).filePath(written));
        }
    }

    void uiWithoutShellAnswersDismissed()
    {
        // With no services and nothing connected to its signals, no one can answer a question. The
        // tasks must still complete, with false and nullopt, or await would never return.
        QmlUi ui(PlatformServices {});
        QCOMPARE(
            test::await(ui.confirm(QStringLiteral("Supprimer ?"), QStringLiteral("Supprimer"))),
            false);
        QCOMPARE(test::await(ui.choose({{QStringLiteral("Un"), {}}}, {})), std::nullopt);
    }

    // Every screen that asks for files gets nothing and the person the reason.
    void uiTellsWhyAPickedFileCannotBeRead()
    {
        PlatformServices services;
        services.files = std::make_unique<UnreadablePicker>();
        QmlUi ui(std::move(services));
        QStringList toasts;
        connect(&ui, &QmlUi::toastRequested, this, [&](const QString &text) { toasts << text; });

        // The picker's exception stops inside pickFiles(): its text becomes the toast word for
        // word and the caller receives an empty list.
        QVERIFY(test::await(ui.pickFiles(FileFilter {{}, true}, true)).isEmpty());
        QCOMPARE(toasts, QStringList {"Impossible de lire « reçu.jpg » : Permission refusée"});
    }

    void uiShareToastsWhereTheFileWent()
    {
        QTemporaryDir temporary;
        PlatformServices services;
        services.dirs = std::make_unique<FolderDirs>(temporary.path());
        // Kept in a local first because the sharer needs a reference to it before `services` takes
        // ownership. Moving the unique_ptr leaves the object at the same address, but `answer`
        // must be set before the move, as `links` is null afterwards.
        auto links = std::make_unique<RecordingLinks>();
        // Even when the folder cannot be opened, the toast must still say where the file was
        // saved.
        links->answer = false;
        services.sharer = std::make_unique<FolderSharer>(*services.dirs, *links);
        services.links = std::move(links);
        QmlUi ui(std::move(services));
        QStringList toasts;
        connect(&ui, &QmlUi::toastRequested, this, [&](const QString &text) { toasts << text; });

        test::await(ui.share("%PDF", QStringLiteral("Bon.pdf")));
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts[0].startsWith(QStringLiteral("Fichier enregistré : ")));
        QVERIFY(toasts[0].endsWith(QStringLiteral("Bon.pdf")));

        // From the preview page a failure reaches the person as a message.
        ui.shareDocument("%PDF", QString());
        // shareDocument() gives no task to await, so the test polls until the second toast
        // arrives. The empty name is what causes the failure.
        QTRY_COMPARE(toasts.size(), 2);
        QVERIFY(toasts[1].startsWith(QStringLiteral("Nom de fichier invalide")));
    }

    void printingDrawsEveryPageUnderTheJobName()
    {
        QTemporaryDir folder;
        // Printing to a PDF file needs no real printer and leaves a result that can be read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("out.pdf")));
        printPdf(pdfWithPages(3), QStringLiteral("Devis_DEV-2025-0001.pdf"), printer);
        // The test never sets the document name itself, so this value comes from printPdf().
        QCOMPARE(printer.docName(), QStringLiteral("Devis_DEV-2025-0001.pdf"));

        QPdfDocument printed;
        // Loading succeeds only if printPdf() finished the job, because a PDF is incomplete until
        // its painter has ended.
        QCOMPARE(printed.load(folder.filePath(QStringLiteral("out.pdf"))),
                 QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 3);
    }

    void unreadableDocumentIsAnError()
    {
        // The two classes report the same bad input differently: PdfPages throws from its
        // constructor, while PdfPreview keeps a message and has no pages.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PdfPages("pas un PDF"));
        PdfPreview preview;
        preview.setDocument("pas un PDF");
        QCOMPARE(preview.pageCount(), 0);
        QVERIFY(!preview.error().isEmpty());
        // The same preview is reused to show that a good document clears the earlier error.
        preview.setDocument(pdfWithPages(2));
        QCOMPARE(preview.pageCount(), 2);
        QVERIFY(preview.error().isEmpty());
        // The ratio is height over width, about 1.414 for A4, the default page of QPdfWriter. The
        // tolerance absorbs rounding to whole points: 842 / 595 is about 1.415.
        QVERIFY(qAbs(preview.aspectRatio(0) - 297.0 / 210.0) < 0.01);
    }
};

// The moc include below is required because the Q_OBJECT class is defined in a .cpp file; without
// it the class would have no meta-object and linking would fail.
VELMOR_TEST_MAIN(TestPlatform)
#include "test_platform.moc"
