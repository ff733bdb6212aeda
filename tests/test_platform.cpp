#include "document_printer.h"
#include "file_picker.h"
#include "link_opener.h"
#include "pdf_pages.h"
#include "qml_ui.h"
#include "sharer.h"
#include "standard_dirs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace velmor;

namespace {

class FolderDirs : public StandardDirs
{
public:
    explicit FolderDirs(QString temporary)
        : m_temporary(std::move(temporary))
    {
    }
    QString data() const override { return {}; }
    QString documents() const override { return {}; }
    QString temporary() const override { return m_temporary; }

private:
    QString m_temporary;
};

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
        co_return {};
    }
    QCoro::Task<QString> pickPath(const FileFilter &) override { co_return {}; }
    QCoro::Task<QString> pickSavePath(const QString &, const FileFilter &) override
    {
        co_return {};
    }
};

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
    painter.end();
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        QTest::newRow("spreadsheets")
            << QStringList {"xlsx", "CSV"} << false << "XLSX, CSV (*.xlsx *.XLSX *.csv *.CSV)";
        QTest::newRow("images") << QStringList() << true
                                << "Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)";
        QTest::newRow("anything") << QStringList() << false << "";
    }

    void nameFilterOffersTheExtensions()
    {
        QFETCH(QStringList, extensions);
        QFETCH(bool, images);
        QFETCH(QString, filter);
        QCOMPARE(nameFilter(FileFilter {extensions, images}), filter);
    }

    void pickedFilesCarryNameAndBytes()
    {
        QTemporaryDir folder;
        const QString logo = folder.filePath(QStringLiteral("logo.png"));
        const QString rates = folder.filePath(QStringLiteral("tarifs été.csv"));
        for (const auto &[path, bytes] :
             {std::pair {logo, QByteArray("\x89PNG")}, std::pair {rates, QByteArray("a;b\n")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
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
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 readPickedFiles({folder.filePath(QStringLiteral("absent.csv"))}));
    }

    void shareWritesIntoTheVelmorFolderAndOpensIt()
    {
        QTemporaryDir temporary;
        FolderDirs dirs(temporary.path());
        RecordingLinks links;
        FolderSharer sharer(dirs, links);
        const QString folder = QDir(temporary.path()).filePath(QStringLiteral("Velmor"));

        const QString said
            = QCoro::waitFor(sharer.share("%PDF-1", QStringLiteral("Devis_DEV-1.pdf")));
        const QString path = QDir(folder).filePath(QStringLiteral("Devis_DEV-1.pdf"));
        QCOMPARE(readFile(path), QByteArray("%PDF-1"));
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
        QCOMPARE(links.opened, QList<QUrl> {QUrl::fromLocalFile(folder)});

        // Sharing the same name again replaces the file.
        QCoro::waitFor(sharer.share("%PDF-2", QStringLiteral("Devis_DEV-1.pdf")));
        QCOMPARE(readFile(path), QByteArray("%PDF-2"));
    }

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
            QCOMPARE(QDir(temporary.path()).entryList(QDir::Files).size(), 0);
        } else {
            QCOMPARE(writeIntoFolder(folder, fileName, "x"), QDir(folder).filePath(written));
        }
    }

    void uiWithoutShellAnswersDismissed()
    {
        QmlUi ui(PlatformServices {});
        QCOMPARE(
            QCoro::waitFor(ui.confirm(QStringLiteral("Supprimer ?"), QStringLiteral("Supprimer"))),
            false);
        QCOMPARE(QCoro::waitFor(ui.choose({{QStringLiteral("Un"), {}}}, {})), std::nullopt);
    }

    // Every screen that asks for files gets nothing and the person the reason.
    void uiTellsWhyAPickedFileCannotBeRead()
    {
        PlatformServices services;
        services.files = std::make_unique<UnreadablePicker>();
        QmlUi ui(std::move(services));
        QStringList toasts;
        connect(&ui, &QmlUi::toastRequested, this, [&](const QString &text) { toasts << text; });

        QVERIFY(QCoro::waitFor(ui.pickFiles(FileFilter {{}, true}, true)).isEmpty());
        QCOMPARE(toasts, QStringList {"Impossible de lire « reçu.jpg » : Permission refusée"});
    }

    void uiShareToastsWhereTheFileWent()
    {
        QTemporaryDir temporary;
        PlatformServices services;
        services.dirs = std::make_unique<FolderDirs>(temporary.path());
        auto links = std::make_unique<RecordingLinks>();
        links->answer = false;
        services.sharer = std::make_unique<FolderSharer>(*services.dirs, *links);
        services.links = std::move(links);
        QmlUi ui(std::move(services));
        QStringList toasts;
        connect(&ui, &QmlUi::toastRequested, this, [&](const QString &text) { toasts << text; });

        QCoro::waitFor(ui.share("%PDF", QStringLiteral("Bon.pdf")));
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts[0].startsWith(QStringLiteral("Fichier enregistré : ")));
        QVERIFY(toasts[0].endsWith(QStringLiteral("Bon.pdf")));

        // From the preview page a failure reaches the person as a message.
        ui.shareDocument("%PDF", QString());
        QTRY_COMPARE(toasts.size(), 2);
        QVERIFY(toasts[1].startsWith(QStringLiteral("Nom de fichier invalide")));
    }

    void printingDrawsEveryPageUnderTheJobName()
    {
        QTemporaryDir folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("out.pdf")));
        printPdf(pdfWithPages(3), QStringLiteral("Devis_DEV-2025-0001.pdf"), printer);
        QCOMPARE(printer.docName(), QStringLiteral("Devis_DEV-2025-0001.pdf"));

        QPdfDocument printed;
        QCOMPARE(printed.load(folder.filePath(QStringLiteral("out.pdf"))),
                 QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 3);
    }

    void unreadableDocumentIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, PdfPages("pas un PDF"));
        PdfPreview preview;
        preview.setDocument("pas un PDF");
        QCOMPARE(preview.pageCount(), 0);
        QVERIFY(!preview.error().isEmpty());
        preview.setDocument(pdfWithPages(2));
        QCOMPARE(preview.pageCount(), 2);
        QVERIFY(preview.error().isEmpty());
        QVERIFY(qAbs(preview.aspectRatio(0) - 297.0 / 210.0) < 0.01);
    }
};

QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
