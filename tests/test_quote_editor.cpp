#include "await.h"
#include "client_picker.h"
#include "db.h"
#include "fake_ui.h"
#include "format.h"
#include "product_picker.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "standard_dirs.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <qcorosignal.h>
#include <qcorotask.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Standard folders inside a temporary folder, so that sent documents never land
// in the real documents folder.
class TestDirs : public StandardDirs
{
public:
    QString data() const override { return m_root.path(); }
    QString documents() const override { return m_documents; }
    QString temporary() const override { return m_root.path(); }

    void setDocuments(const QString &path) { m_documents = path; }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_documents = m_root.filePath("Documents");
};

// A scripted Ui whose pages (the preview, the share, an opened page such as
// the signature pad) stay open until the test closes them.
class HeldUi : public FakeUi
{
    Q_OBJECT
public:
    using FakeUi::FakeUi;

    void closePages() { emit pagesClosed(); }

    QCoro::Task<> preview(const QString &title, const QByteArray &pdf,
                          const QString &fileName) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_await FakeUi::preview(title, pdf, fileName);
    }
    QCoro::Task<> share(const QByteArray &bytes, const QString &fileName) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_await FakeUi::share(bytes, fileName);
    }
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_return co_await FakeUi::open(component, properties);
    }

signals:
    void pagesClosed();
};

} // namespace

class TestQuoteEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<TestDirs> m_dirs;

    std::unique_ptr<QuoteEditController> editor(std::optional<qint64> id = {},
                                                std::optional<Quote> duplicateOf = {})
    {
        auto controller = std::make_unique<QuoteEditController>();
        controller->setUi(m_ui.get());
        controller->setStandardDirs(m_dirs.get());
        controller->load(id, std::move(duplicateOf));
        controller->loadArticles();
        // The articles come from a worker thread.
        QTest::qVerify(QTest::qWaitFor([&] { return controller->hasArticles(); }),
                       "controller->hasArticles()", "", __FILE__, __LINE__);
        return controller;
    }

    // A stored quote opened in the editor.
    std::unique_ptr<QuoteEditController> editorOn(std::initializer_list<QuoteItem> items)
    {
        return editor(storedQuote(QStringLiteral("DEV-2026-0100"), items).id);
    }

    static QString field(QuoteEditController &editor, int row, QuoteLinesModel::Role role)
    {
        return editor.lines()->text(row, role);
    }

    static void type(QuoteEditController &editor, int row, QuoteLinesModel::Role role,
                     const QString &text)
    {
        QuoteLinesModel *lines = editor.lines();
        QVERIFY(lines->setData(lines->index(row), text, role));
    }

    static Quote stored(qint64 id) { return AppDb::instance().quote(id).value(); }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<FakeUi>();
        m_dirs = std::make_unique<TestDirs>();
    }

    void cleanup()
    {
        m_dirs.reset();
        m_ui.reset();
        m_store.reset();
    }

    // Another workstation saved the quote while it was open here: the save is
    // refused, and the person reloads it, keeps their version as a copy, or
    // dismisses the question and keeps typing.
    void aQuoteSavedElsewhereIsReloadedOrKeptAsACopy_data()
    {
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<QString>("shownLine");
        QTest::addColumn<int>("quotes");
        QTest::newRow("reload") << std::optional(0) << "Câble" << 1;
        QTest::newRow("copy") << std::optional(1) << "Gaine" << 2;
        QTest::newRow("dismissed") << std::optional<int>() << "Gaine" << 1;
    }
    void aQuoteSavedElsewhereIsReloadedOrKeptAsACopy()
    {
        QFETCH(std::optional<int>, answer);
        QFETCH(QString, shownLine);
        QFETCH(int, quotes);
        auto controller = editorOn({line(QStringLiteral("Câble"), 2, 10)});
        const qint64 id = *controller->quote().id;
        AppDb::withStore(AppDb::instance().address(), [&](AppDb &there) {
            qint64 revision = there.revision(QStringLiteral("quotes"), id);
            Quote theirs = *there.quote(id);
            theirs.subject = QStringLiteral("Autre poste");
            there.saveQuote(theirs, &revision);
        });
        type(*controller, 0, QuoteLinesModel::DesignationRole, QStringLiteral("Gaine"));
        m_ui->chooseAnswers << answer;
        QVERIFY(!controller->save(false));
        QCOMPARE(m_ui->toasts.first(),
                 QStringLiteral("Ce devis a été modifié sur un autre poste."));
        QTRY_COMPARE(m_ui->sheets.size(), 1);
        QTRY_COMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), shownLine);
        QCOMPARE(AppDb::instance().quotes().size(), quotes);
        QCOMPARE(stored(id).subject, QStringLiteral("Autre poste"));
        QCOMPARE(stored(id).items.first().designation, QStringLiteral("Câble"));
        if (quotes == 2) {
            const Quote copy = controller->quote();
            QVERIFY(copy.id != id);
            QVERIFY(copy.number != stored(id).number);
            QCOMPARE(stored(*copy.id).items.first().designation, QStringLiteral("Gaine"));
        }
    }

    // Loading and leaving.

    void newQuoteLeftAtOnceIsStoredWithItsNumber()
    {
        for (const QString number :
             {QStringLiteral("DEV-2026-0001"), QStringLiteral("DEV-2026-0002")}) {
            auto controller = editor();
            QVERIFY(controller->isLoaded());
            QVERIFY(controller->isDirty());
            QCOMPARE(controller->lines()->rowCount(), 1);
            QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
            controller->leave();
            QCOMPARE(closed.size(), 1);
            QCOMPARE(controller->number(), number);
            const Quote quote = stored(*controller->quote().id);
            QCOMPARE(quote.number, number);
            QCOMPARE(quote.date.date(), QDate(2026, 3, 5));
            QVERIFY(quote.items.isEmpty());
        }
        QCOMPARE(AppDb::instance().quotes().size(), 2);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void newQuoteTakesTheSettingsDefaults()
    {
        Settings &settings = Settings::instance();
        settings.setMany({{"default_currency", "EUR"},
                          {"labor_mode", "amount"},
                          {"labor_value", "150"},
                          {"contingency_mode", "percent"},
                          {"contingency_value", "5,5"},
                          {"tax_percent", "18"},
                          {"validity_days", "45"}});
        auto controller = editor();
        const Quote &quote = controller->quote();
        QCOMPARE(quote.currency, "EUR");
        QCOMPARE(quote.laborMode, AmountMode::amount);
        QCOMPARE(quote.laborValue, 150.0);
        QCOMPARE(quote.contingencyValue, 5.5);
        QCOMPARE(quote.discountMode, AmountMode::percent);
        QCOMPARE(quote.discountValue, 0.0);
        QCOMPARE(quote.taxPercent, 18.0);
        QCOMPARE(quote.validityDays, 45);
        QCOMPARE(quote.status, QuoteStatus::draft);
        QVERIFY(!quote.clientId);
        QCOMPARE(controller->validity(), "45");
        QCOMPARE(controller->totals()->laborValue(), "150");
        QCOMPARE(controller->totals()->contingencyValue(), "5,5");
        QCOMPARE(controller->totals()->discountValue(), "");
        QCOMPARE(controller->totals()->taxPercent(), "18");
        QCOMPARE(controller->clientText(), "Choisir ou créer le client");
        QCOMPARE(controller->companyName(), "Mon entreprise");
        QCOMPARE(controller->date(), "05/03/2026");
    }

    void validityIsAWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");
        QTest::newRow("whole") << "60" << 60;
        QTest::newRow("blanks around") << " 15 " << 15;
        QTest::newRow("grouped") << "1 000" << 1000;
        QTest::newRow("decimal") << "12,5" << -1;
        QTest::newRow("letters") << "un mois" << -1;
        QTest::newRow("negative") << "-5" << -1;
        QTest::newRow("empty") << "" << 30;
    }

    // A validity is a whole number of days; an empty field means 30. One
    // that cannot be read is marked and refused, never stored as 30; stored
    // so by an earlier version, a new quote takes 30.
    void validityIsAWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, days);
        Settings::instance().set("validity_days", text);
        QCOMPARE(editor()->quote().validityDays, days < 0 ? 30 : days);
        auto controller = editorOn({});
        controller->setValidity(text);
        QCOMPARE(controller->validityError().isEmpty(), days >= 0);
        QCOMPARE(controller->save(true), days >= 0);
        QCOMPARE(stored(*controller->quote().id).validityDays, days < 0 ? 30 : days);
    }

    void copyKeepsTheContentAndRenewsTheRest()
    {
        Quote source;
        source.number = "DEV-2025-0042";
        source.date = QDateTime(QDate(2025, 11, 2), QTime(9, 30));
        source.validityDays = 10;
        source.clientId = 7;
        source.clientName = "Jean Dupont";
        source.clientPhone = "+243 81 000 00 00";
        source.clientEmail = "jean@example.com";
        source.clientAddress = "Kinshasa";
        source.subject = "Installation électrique villa";
        source.currency = "EUR";
        source.laborMode = AmountMode::amount;
        source.laborValue = 300;
        source.contingencyValue = 5;
        source.discountMode = AmountMode::amount;
        source.discountValue = 20;
        source.taxPercent = 16;
        source.notes = "Garantie un an";
        source.status = QuoteStatus::accepted;
        source.clientSignature = "iVBORw0KGgo=";
        source.items = {line("Câble 2,5 mm²", 100, 1.2, "m"), line("Disjoncteur 16 A", 4, 9.5)};
        source.items[1].productRemoteId = "Z-16";
        AppDb::instance().saveQuote(source);
        const Quote before = stored(*source.id);

        auto controller = editor({}, AppDb::instance().quote(*source.id));
        QVERIFY(controller->isDirty());
        controller->leave();
        const Quote copy = stored(*controller->quote().id);

        QVERIFY(copy.id != source.id);
        QCOMPARE(copy.number, "DEV-2026-0001");
        QCOMPARE(copy.date.date(), QDate(2026, 3, 5));
        QCOMPARE(copy.validityDays, 30);
        QCOMPARE(copy.status, QuoteStatus::draft);
        QCOMPARE(copy.clientSignature, "");
        Quote expected = before;
        expected.id = copy.id;
        expected.number = copy.number;
        expected.date = copy.date;
        expected.validityDays = copy.validityDays;
        expected.status = copy.status;
        expected.clientSignature = copy.clientSignature;
        QCOMPARE(copy, expected);
        QCOMPARE(stored(*source.id), before);
    }

    void aQuoteWithoutLinesOpensWithOneEmptyLine_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("stored") << false;
        QTest::newRow("copy") << true;
    }

    void aQuoteWithoutLinesOpensWithOneEmptyLine()
    {
        QFETCH(bool, copy);
        const Quote quote = storedQuote("DEV-2026-0009");
        auto controller = copy ? editor({}, quote) : editor(quote.id);
        QAbstractItemModelTester tester(controller->lines());
        QCOMPARE(controller->quote().items, QList<QuoteItem> {QuoteItem()});
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::QuantityRole), "1");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::UnitRole), "pce");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), "");
        QCOMPARE(controller->isDirty(), copy);
    }

    void aVanishedQuoteClosesTheEditor()
    {
        const Quote quote = storedQuote("DEV-2026-0003");
        AppDb::instance().deleteQuote(*quote.id);
        auto controller = std::make_unique<QuoteEditController>();
        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->load(quote.id);
        QVERIFY(closed.wait());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!controller->isLoaded());
    }

    void typedFieldsAreStoredWhenLeaving()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        QVERIFY(!controller->isDirty());
        controller->setSubject("  Rénovation bureau  ");
        QVERIFY(controller->isDirty());
        controller->setNotes("Délai : deux semaines");
        controller->leave();
        QVERIFY(!controller->isDirty());
        const Quote quote = stored(*controller->quote().id);
        QCOMPARE(quote.subject, "Rénovation bureau");
        QCOMPARE(quote.notes, "Délai : deux semaines");
        QCOMPARE(quote.items.size(), 1);
    }

    void leavingWithoutChangesClosesAtOnce()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->leave();
        QCOMPARE(closed.size(), 1);
    }

    void onlyTheSaveButtonSaysSo()
    {
        auto controller = editor();
        QVERIFY(controller->save(true));
        QVERIFY(m_ui->toasts.isEmpty());
        controller->setSubject("Clôture");
        controller->saveClicked();
        QCOMPARE(m_ui->toasts, QStringList {"Devis enregistré."});
        QVERIFY(!controller->isDirty());
        QCOMPARE(AppDb::instance().quotes().size(), 1);
    }

    void aFailingSaveKeepsTheEditorOpen()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        controller->setSubject("Changé");
        AppDb::instance().execute("DROP TABLE quote_items");
        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->leave();
        QCOMPARE(closed.size(), 0);
        QVERIFY(controller->isDirty());
        QVERIFY(m_ui->toasts.isEmpty());
        // "Enregistrer" says why nothing was stored.
        controller->saveClicked();
        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY2(m_ui->toasts.first().contains("quote_items"), qPrintable(m_ui->toasts.first()));
    }

    void statusAndSignature()
    {
        Quote quote = storedQuote("DEV-2026-0004");
        quote.clientSignature = "iVBORw0KGgo=";
        AppDb::instance().saveQuote(quote);
        auto controller = editor(quote.id);
        QCOMPARE(controller->statusOptions(),
                 QStringList({"Brouillon", "Envoyé", "Accepté", "Refusé"}));
        QVERIFY(controller->isSignedByClient());
        controller->setStatusIndex(3);
        controller->removeSignature();
        QVERIFY(!controller->isSignedByClient());
        controller->leave();
        QCOMPARE(stored(*quote.id).status, QuoteStatus::refused);
        QCOMPARE(stored(*quote.id).clientSignature, "");
    }

    void logoShowsOnlyWhenItIsAnImage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << "" << false;
        QTest::newRow("not base64") << "pas du base64 !" << false;
        QTest::newRow("not an image")
            << QString::fromLatin1(QByteArray("bonjour").toBase64()) << false;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTest::newRow("png") << QString::fromLatin1(png.toBase64()) << true;
    }

    void logoShowsOnlyWhenItIsAnImage()
    {
        QFETCH(QString, setting);
        QFETCH(bool, shown);
        Settings::instance().set("logo_b64", setting);
        const QString logo = editor()->logo();
        QCOMPARE(!logo.isEmpty(), shown);
        if (shown)
            QVERIFY(logo.startsWith("data:image/png;base64,"));
    }

    // The client.

    void clientPicker()
    {
        storedQuote("DEV-2026-0005");
        Client alain {{}, "alain", "06 11", "", ""};
        Client bruno {{}, "Bruno Kasa", "07 22", "", ""};
        AppDb::instance().saveClient(bruno);
        AppDb::instance().saveClient(alain);
        auto controller = editor();
        m_ui->openAnswers["ClientPickerSheet"] << QVariant();
        test::await(controller->pickClient());
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].component, "ClientPickerSheet");
        const auto given = m_ui->opened[0].properties["clients"].value<QList<Client>>();
        QCOMPARE(given, QList<Client>({alain, bruno}));
        QCOMPARE(controller->clientText(), "Choisir ou créer le client");

        ClientPickerModel picker;
        QAbstractItemModelTester tester(&picker);
        picker.setClients(QVariant::fromValue(given));
        picker.setSearch("KAS");
        QCOMPARE(picker.rowCount(), 1);
        picker.setSearch("07");
        QCOMPARE(picker.rowCount(), 0); // only the name is searched
        // Enter with no current row after a search asks for row -1.
        QVERIFY(!picker.clientAt(-1).isValid());
        QVERIFY(!picker.clientAt(0).isValid());
        picker.setSearch("");
        m_ui->openAnswers["ClientPickerSheet"] << picker.clientAt(1);
        test::await(controller->pickClient());
        QCOMPARE(controller->quote().clientId, bruno.id);
        QCOMPARE(controller->clientText(), "Bruno Kasa · 07 22");
        QCOMPARE(AppDb::instance().clients().size(), 2);
    }

    void newClientFromThePicker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("used");
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("named") << " Awa Traoré " << true;
    }

    void newClientFromThePicker()
    {
        QFETCH(QString, name);
        QFETCH(bool, used);
        ClientPickerModel picker;
        const QVariant client = picker.newClient(name, " 0700 ", " awa@example.com ", " Abidjan ");
        QCOMPARE(client.isValid(), used);
        auto controller = editor();
        m_ui->openAnswers["ClientPickerSheet"] << client;
        test::await(controller->pickClient());
        const QList<Client> clients = AppDb::instance().clients();
        QCOMPARE(clients.size(), used ? 1 : 0);
        QCOMPARE(controller->quote().clientName, used ? "Awa Traoré" : "");
        if (used) {
            QCOMPARE(clients[0],
                     (Client {controller->quote().clientId, "Awa Traoré", "0700", "awa@example.com",
                              "Abidjan"}));
            QCOMPARE(controller->clientText(), "Awa Traoré · 0700");
        }
    }

    // A new client the store refuses: its reason is said and the quote
    // keeps the client it had.
    void newClientRefusedByTheStore()
    {
        ClientPickerModel picker;
        auto controller = editor();
        AppDb::instance().execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON clients "
                                  "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
        m_ui->openAnswers["ClientPickerSheet"] << picker.newClient("Awa Traoré", "", "", "");
        test::await(controller->pickClient());
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QCOMPARE(controller->quote().clientName, "");
        QVERIFY(!controller->quote().clientId);
    }

    // Documents.

    void documentTypeSheet()
    {
        auto controller = editor();
        m_ui->chooseAnswers << 2;
        QCOMPARE(test::await(controller->pickDocType("Titre")), DocType::purchaseOrder);
        QCOMPARE(m_ui->sheets.size(), 1);
        QStringList labels;
        for (const SheetOption &option : m_ui->sheets[0])
            labels << option.label;
        QCOMPARE(labels,
                 QStringList({"Devis", "Facture proforma", "Bon de commande", "Bon de livraison"}));
        QCOMPARE(test::await(controller->pickDocType("Titre")), std::nullopt);
    }

    void previewSavesFirst()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        controller->setSubject("Aperçu");
        m_ui->chooseAnswers << 1;
        test::await(controller->preview());
        QCOMPARE(m_ui->previews.size(), 1);
        const FakeUi::Document &document = m_ui->previews[0];
        QCOMPARE(document.title, "Facture proforma PF-DEV-2026-0100");
        QCOMPARE(document.fileName, "Facture_proforma_PF-DEV-2026-0100.pdf");
        QVERIFY(document.bytes.startsWith("%PDF"));
        QVERIFY(!controller->isDirty());
        QCOMPARE(stored(*controller->quote().id).subject, "Aperçu");
        QVERIFY(m_ui->shares.isEmpty());
    }

    void nothingHappensWithoutADocumentType()
    {
        auto controller = editor();
        test::await(controller->preview());
        test::await(controller->share());
        QVERIFY(m_ui->previews.isEmpty());
        QVERIFY(m_ui->shares.isEmpty());
        QVERIFY(AppDb::instance().quotes().isEmpty());
    }

    void sendingAQuoteMakesItSent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        const int draft = int(QuoteStatus::draft);
        const int sent = int(QuoteStatus::sent);
        const int accepted = int(QuoteStatus::accepted);
        QTest::newRow("draft quote") << 0 << draft << sent;
        QTest::newRow("draft proforma") << 1 << draft << draft;
        QTest::newRow("draft delivery note") << 3 << draft << draft;
        QTest::newRow("accepted quote") << 0 << accepted << accepted;
    }

    void sendingAQuoteMakesItSent()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(int, expected);
        auto controller = editor();
        controller->setStatusIndex(status);
        m_ui->chooseAnswers << type;
        test::await(controller->share());
        QCOMPARE(m_ui->shares.size(), 1);
        const FakeUi::Document &shared = m_ui->shares[0];
        QVERIFY(shared.bytes.startsWith("%PDF"));
        QFile copy(m_dirs->documents() + "/Velmor/" + shared.fileName);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), shared.bytes);
        QVERIFY(m_ui->toasts.isEmpty());
        QCOMPARE(int(controller->quote().status), expected);
        QCOMPARE(int(stored(*controller->quote().id).status), expected);
        QVERIFY(!controller->isDirty());
    }

    void aFailedShareIsToldAndChangesNothing()
    {
        auto controller = editor();
        m_ui->shareError = "Le partage a échoué.";
        m_ui->chooseAnswers << 0;
        test::await(controller->share());
        QCOMPARE(m_ui->toasts, QStringList {"Le partage a échoué."});
        QCOMPARE(controller->quote().status, QuoteStatus::draft);
        QCOMPARE(stored(*controller->quote().id).status, QuoteStatus::draft);
    }

    void aCopyThatCannotBeWrittenIsToldAndNothingIsShared()
    {
        // A file where the documents folder should be: the "Velmor" folder cannot be made.
        QFile blocker(m_dirs->root() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_dirs->setDocuments(blocker.fileName());
        auto controller = editor();
        m_ui->chooseAnswers << 0;
        test::await(controller->share());
        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY(!m_ui->toasts[0].isEmpty());
        QVERIFY(m_ui->shares.isEmpty());
        QCOMPARE(stored(*controller->quote().id).status, QuoteStatus::draft);
    }

    // An editor closed while a page it opened is still shown (with the
    // window) is left alone when that page closes: nothing more is said,
    // stored or marked.
    void anEditorClosedMeanwhileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shareError");
        QTest::addColumn<int>("storedQuotes");
        QTest::newRow("preview") << "preview"
                                 << "" << 1;
        QTest::newRow("share") << "share"
                               << "" << 1;
        QTest::newRow("failed share") << "share"
                                      << "Le partage a échoué." << 1;
        QTest::newRow("client signature") << "sign"
                                          << "" << 0;
    }

    void anEditorClosedMeanwhileIsLeftAlone()
    {
        QFETCH(QString, action);
        QFETCH(QString, shareError);
        QFETCH(int, storedQuotes);
        HeldUi ui;
        ui.shareError = shareError;
        ui.chooseAnswers << 0; // the quote, which a share would mark as sent
        ui.openAnswers["SignatureScreen"] << QByteArray("\x89PNG");
        auto controller = std::make_unique<QuoteEditController>();
        controller->setUi(&ui);
        controller->setStandardDirs(m_dirs.get());
        controller->load({});
        QCoro::Task<> task = action == "preview" ? controller->preview()
            : action == "share"                  ? controller->share()
                                                 : controller->clientSign();
        controller.reset();
        ui.closePages();
        test::await(std::move(task));
        QVERIFY(ui.toasts.isEmpty());
        const auto quotes = AppDb::instance().quotes();
        QCOMPARE(quotes.size(), storedQuotes);
        for (const auto &[quote, total] : quotes) {
            QCOMPARE(quote.status, QuoteStatus::draft);
            QCOMPARE(quote.clientSignature, "");
        }
    }

    // Lines.

    void typedNumbersAreReadLeniently_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QString>("amount");
        QTest::newRow("comma") << "2,5"
                               << "10" << 2.5 << 10.0 << "25,00 USD";
        QTest::newRow("inner blanks") << "1 2"
                                      << " 1 000,5 " << 12.0 << 1000.5 << "12 006,00 USD";
        QTest::newRow("point") << "0.5"
                               << "3.25" << 0.5 << 3.25 << "1,63 USD";
        QTest::newRow("points group thousands") << "1"
                                                << "1.234,50" << 1.0 << 1234.5 << "1 234,50 USD";
        QTest::newRow("commas group thousands") << "2"
                                                << "1,234.50" << 2.0 << 1234.5 << "2 469,00 USD";
        QTest::newRow("no-break spaces") << QStringLiteral("1\u00A0000") << QStringLiteral("0,5")
                                         << 1000.0 << 0.5 << "500,00 USD";
        QTest::newRow("blank") << ""
                               << "" << 0.0 << 0.0 << "0,00 USD";
    }

    void typedNumbersAreReadLeniently()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(double, qty);
        QFETCH(double, unitPrice);
        QFETCH(QString, amount);
        auto controller = editor();
        QAbstractItemModelTester tester(controller->lines());
        type(*controller, 0, QuoteLinesModel::DesignationRole, " Tube IRL ");
        type(*controller, 0, QuoteLinesModel::QuantityRole, quantity);
        type(*controller, 0, QuoteLinesModel::UnitRole, " m ");
        type(*controller, 0, QuoteLinesModel::PriceRole, price);
        const QuoteItem &item = controller->quote().items[0];
        QCOMPARE(item.designation, " Tube IRL ");
        QCOMPARE(item.unit, "m");
        QCOMPARE(item.qty, qty);
        QCOMPARE(item.unitPrice, unitPrice);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::QuantityRole), quantity);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::AmountRole), amount);
        QCOMPARE(controller->totals()->materials(), amount);
    }

    // A number that cannot be read is marked where it was typed, no total is
    // made of the value behind it, and nothing is stored or converted until
    // it is mended.
    void unreadableNumbersAreRefusedOutLoud_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("mended"); // what was meant
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity") << "quantity"
                                  << "10"
                                  << "Corrigez la quantité de la ligne 2 : ce n’est pas un nombre "
                                     "lisible.";
        QTest::newRow("price")
            << "price"
            << "1,5"
            << "Corrigez le prix de la ligne 2 : ce n’est pas un nombre lisible.";
        QTest::newRow("labour") << "labor"
                                << "10"
                                << "Corrigez la main-d’œuvre : ce n’est pas un nombre lisible.";
        QTest::newRow("tax") << "tax"
                             << "16"
                             << "Corrigez la taxe : ce n’est pas un nombre lisible.";
    }

    void unreadableNumbersAreRefusedOutLoud()
    {
        QFETCH(QString, where);
        QFETCH(QString, mended);
        QFETCH(QString, message);
        Settings::instance().set("rate_EUR", "0,8");
        auto controller = editorOn({line("Prise", 2, 5), line("Câble", 10, 1.5)});
        QuoteTotals *totals = controller->totals();
        const auto mend = [&](const QString &text) {
            if (where == "quantity")
                type(*controller, 1, QuoteLinesModel::QuantityRole, text);
            else if (where == "price")
                type(*controller, 1, QuoteLinesModel::PriceRole, text);
            else if (where == "labor")
                totals->setLaborValue(text);
            else
                totals->setTaxPercent(text);
        };
        mend("1O"); // a letter O for a zero
        const QString lineError = field(*controller, 1,
                                        where == "quantity" ? QuoteLinesModel::QuantityErrorRole
                                                            : QuoteLinesModel::PriceErrorRole);
        const bool onTheLine = where == "quantity" || where == "price";
        QCOMPARE(lineError, onTheLine ? "Nombre illisible" : "");
        QCOMPARE(field(*controller, 1, QuoteLinesModel::AmountRole), onTheLine ? "—" : "15,00 USD");
        QCOMPARE(totals->laborError(), where == "labor" ? "Nombre illisible" : "");
        QCOMPARE(totals->taxError(), where == "tax" ? "Nombre illisible" : "");
        QCOMPARE(totals->materials(), "—");
        QCOMPARE(totals->total(), "—");

        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->saveClicked();
        controller->leave();
        QCOMPARE(m_ui->toasts, QStringList({message, message}));
        QVERIFY(closed.isEmpty());
        QCOMPARE(stored(*controller->quote().id).items.at(1).qty, 10.0);
        test::await(controller->changeCurrency("EUR"));
        QCOMPARE(controller->quote().currency, "USD");
        QCOMPARE(controller->quote().items.at(0).unitPrice, 5.0);

        mend(mended);
        QCOMPARE(totals->materials(), "25,00 USD");
        controller->leave();
        QCOMPARE(closed.size(), 1);
    }

    void typingMarksTheQuoteChanged()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        QSignalSpy amounts(controller->totals(), &QuoteTotals::amountsChanged);
        type(*controller, 0, QuoteLinesModel::QuantityRole, "3");
        QVERIFY(controller->isDirty());
        QVERIFY(!amounts.isEmpty());
        QCOMPARE(controller->totals()->materials(), "15,00 USD");
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one character") << "c" << QStringList();
        QTest::newRow("two characters of a name")
            << "CÂ" << QStringList({"Câble 1,5", "Câble 2,5"});
        QTest::newRow("reference only") << " x9 " << QStringList({"Disjoncteur"});
        QTest::newRow("no match") << "zz" << QStringList();
    }

    void suggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        storedProduct("Câble 2,5", "", "Électricité", 2);
        storedProduct("Câble 1,5", "C15", "Électricité", 1);
        storedProduct("Disjoncteur", "DX9-16", "Électricité", 9);
        auto controller = editor();
        ProductSuggestions *suggestions = controller->suggestions();
        QAbstractItemModelTester tester(suggestions);
        type(*controller, 0, QuoteLinesModel::DesignationRole, typed);
        QStringList shown;
        for (int i = 0; i < suggestions->rowCount(); ++i)
            shown << suggestions->data(suggestions->index(i), ProductSuggestions::NameRole)
                         .toString();
        QCOMPARE(shown, names);
        QCOMPARE(suggestions->line(), 0);
    }

    void suggestionsShowTheFirstEightWithTheirConvertedPrice()
    {
        Settings::instance().set("rate_EUR", "0,8");
        for (int i = 0; i < 10; ++i)
            storedProduct(QStringLiteral("Lampe %1").arg(i), QStringLiteral("L%1").arg(i),
                          "Éclairage", 10, "EUR",
                          i % 2 ? std::optional(QStringLiteral("Z%1").arg(i)) : std::nullopt);
        auto controller = editor();
        controller->addLine();
        type(*controller, 1, QuoteLinesModel::DesignationRole, "lampe");
        ProductSuggestions *suggestions = controller->suggestions();
        QCOMPARE(suggestions->rowCount(), 8);
        QCOMPARE(suggestions->line(), 1);
        const QModelIndex second = suggestions->index(1);
        QCOMPARE(suggestions->data(second, ProductSuggestions::NameRole), "Lampe 1");
        QCOMPARE(suggestions->data(second, ProductSuggestions::SubtitleRole), "L1 · Éclairage");
        QCOMPARE(suggestions->data(second, ProductSuggestions::PriceRole), "12,50 USD");
        QCOMPARE(suggestions->data(second, ProductSuggestions::MakerRole), true);
        QCOMPARE(suggestions->data(suggestions->index(0), ProductSuggestions::MakerRole), false);
    }

    // The articles arrive a moment after the editor opens: what was typed
    // meanwhile is answered then, unless the line is no longer being typed.
    void suggestionsTypedBeforeTheArticlesArrive_data()
    {
        QTest::addColumn<bool>("stillTyping");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("still typing") << true << QStringList({"Câble 1,5", "Câble 2,5"});
        QTest::newRow("line left") << false << QStringList();
    }

    void suggestionsTypedBeforeTheArticlesArrive()
    {
        QFETCH(bool, stillTyping);
        QFETCH(QStringList, names);
        storedProduct("Câble 2,5", "", "Électricité", 2);
        storedProduct("Câble 1,5", "C15", "Électricité", 1);
        QuoteEditController controller;
        controller.setUi(m_ui.get());
        controller.load({});
        controller.addLine();
        QSignalSpy arrived(&controller, &QuoteEditController::articlesLoaded);
        controller.loadArticles();
        controller.loadArticles(); // read once
        type(controller, 1, QuoteLinesModel::DesignationRole, "câ");
        ProductSuggestions *suggestions = controller.suggestions();
        QCOMPARE(suggestions->rowCount(), 0);
        if (!stillTyping)
            suggestions->clear();

        QTRY_VERIFY(controller.hasArticles());
        QCOMPARE(arrived.size(), 1);
        QStringList shown;
        for (int i = 0; i < suggestions->rowCount(); ++i)
            shown << suggestions->data(suggestions->index(i), ProductSuggestions::NameRole)
                         .toString();
        QCOMPARE(shown, names);
        QCOMPARE(suggestions->line(), stillTyping ? 1 : -1);
        QTest::qWait(50);
        QCOMPARE(arrived.size(), 1);
    }

    // Left before its articles arrived: they are dropped, and the worker's
    // connection is closed all the same.
    void anEditorLeftWhileItsArticlesAreReadIsLeftAlone()
    {
        storedProduct("Câble 2,5", "", "Électricité", 2);
        auto controller = std::make_unique<QuoteEditController>();
        controller->load({});
        controller->loadArticles();
        controller.reset();
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        QTest::qWait(50);
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList({"velmor"}));
    }

    void choosingAnArticle_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("expectedQuantity");
        QTest::addColumn<QString>("expectedPrice");
        QTest::newRow("quantity kept") << "3"
                                       << "0,8"
                                       << "3"
                                       << "12,5";
        QTest::newRow("quantity 0 becomes 1") << "0"
                                              << "0,8"
                                              << "1"
                                              << "12,5";
        QTest::newRow("no rate: own price") << "2"
                                            << ""
                                            << "2"
                                            << "10";
    }

    void choosingAnArticle()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, expectedQuantity);
        QFETCH(QString, expectedPrice);
        if (!rate.isEmpty())
            Settings::instance().set("rate_EUR", rate);
        storedProduct("Projecteur LED", "PL-50", "Éclairage", 10, "EUR", "ZX-1");
        auto controller = editor();
        type(*controller, 0, QuoteLinesModel::QuantityRole, quantity);
        type(*controller, 0, QuoteLinesModel::DesignationRole, "proj");
        QCOMPARE(controller->suggestions()->rowCount(), 1);
        controller->suggestionChosen(0, 0);
        QCOMPARE(controller->suggestions()->rowCount(), 0);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Projecteur LED (PL-50)");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::QuantityRole), expectedQuantity);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::UnitRole), "pce");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), expectedPrice);
        const QuoteItem &item = controller->quote().items[0];
        QCOMPARE(item.unitPrice, parseNum(expectedPrice));
        QCOMPARE(item.productRemoteId, "ZX-1");
    }

    void addingALineFocusesIt()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        QAbstractItemModelTester tester(controller->lines());
        QSignalSpy added(controller.get(), &QuoteEditController::lineAdded);
        controller->addLine();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].toInt(), 1);
        QCOMPARE(controller->quote().items[1], QuoteItem());
        QVERIFY(controller->isDirty());
    }

    void deletingLines()
    {
        auto controller = editorOn({line("Prise", 2, 5), line("Interrupteur", 1, 4)});
        QAbstractItemModelTester tester(controller->lines());
        controller->deleteLine(0);
        QCOMPARE(controller->quote().items, QList<QuoteItem> {line("Interrupteur", 1, 4)});
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Interrupteur");
        QVERIFY(controller->isDirty());
        controller->deleteLine(0);
        QCOMPARE(controller->quote().items, QList<QuoteItem> {QuoteItem()});
        QCOMPARE(controller->lines()->rowCount(), 1);
    }

    void articlesFromTheCatalogReplaceTheEmptyLines()
    {
        const Product socket = storedProduct("Prise", "P1", "Électricité", 5);
        const Product cable = storedProduct("Câble", "", "Électricité", 2, "USD", "Z-9");
        auto controller = editor();
        QAbstractItemModelTester tester(controller->lines());
        type(*controller, 0, QuoteLinesModel::QuantityRole, "4"); // still empty
        controller->addLine();
        type(*controller, 1, QuoteLinesModel::PriceRole, "7"); // priced: kept
        controller->addLine();

        ProductPickerModel picker;
        picker.load();
        QTRY_VERIFY(picker.isLoaded());
        picker.toggle(1); // "Prise" comes after "Câble" in the list
        picker.toggle(0);
        m_ui->openAnswers["ProductPickerSheet"] << picker.result();
        test::await(controller->addFromCatalog());

        QCOMPARE(m_ui->opened[0].component, "ProductPickerSheet");
        const QList<QuoteItem> &items = controller->quote().items;
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].unitPrice, 7.0);
        QCOMPARE(items[1], controller->itemFrom(socket));
        QCOMPARE(items[1].designation, "Prise (P1)");
        QCOMPARE(items[2], controller->itemFrom(cable));
        QCOMPARE(items[2].productRemoteId, "Z-9");
    }

    void twoArticlesOnAFreshQuote()
    {
        storedProduct("Prise", "P1", "Électricité", 5);
        storedProduct("Câble", "", "Électricité", 2);
        auto controller = editor();
        ProductPickerModel picker;
        picker.load();
        QTRY_VERIFY(picker.isLoaded());
        picker.toggle(0);
        picker.toggle(1);
        m_ui->openAnswers["ProductPickerSheet"] << picker.result();
        test::await(controller->addFromCatalog());
        QCOMPARE(controller->lines()->rowCount(), 2);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "Câble");
        QCOMPARE(field(*controller, 1, QuoteLinesModel::DesignationRole), "Prise (P1)");
        controller->leave();
        QCOMPARE(stored(*controller->quote().id).items.size(), 2);
    }

    void aDismissedPickerChangesNothing()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        test::await(controller->addFromCatalog());
        m_ui->openAnswers["ProductPickerSheet"] << QVariant::fromValue(QList<Product>());
        test::await(controller->addFromCatalog());
        QCOMPARE(controller->quote().items.size(), 1);
        QVERIFY(!controller->isDirty());
    }

    void productPicker()
    {
        storedProduct("Câble rigide", "CR-3", "Électricité", 2, "EUR");
        storedProduct("Caméra dôme", "", "Vidéosurveillance", 45, "USD", "Z-1");
        storedProduct("Disjoncteur", "DJ-câb", "Électricité", 9);
        storedProduct("Tuyau", "", " Plomberie fine ", 3);
        ProductPickerModel picker;
        QAbstractItemModelTester tester(&picker);
        QCOMPARE(picker.addLabel(), "Ajouter 0 produit au devis");
        picker.load();
        QCOMPARE(picker.rowCount(), 0);
        QTRY_VERIFY(picker.isLoaded());
        QCOMPARE(picker.categories().size(), 16);
        QCOMPARE(picker.categories().last(), "Plomberie fine");
        QCOMPARE(picker.rowCount(), 4);
        // Category then name, as the store orders them.
        QCOMPARE(picker.data(picker.index(0), ProductPickerModel::NameRole), "Tuyau");
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::PriceRole), "2,00 EUR/pce");
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::SubtitleRole),
                 "CR-3 · Électricité");
        QCOMPARE(picker.data(picker.index(1), ProductPickerModel::SubtitleRole),
                 "Vidéosurveillance");

        picker.setSearch("CÂB");
        QCOMPARE(picker.rowCount(), 2); // name or reference
        picker.toggle(1);
        QCOMPARE(picker.addLabel(), "Ajouter 1 produit au devis");
        picker.setCategory("Vidéosurveillance");
        QCOMPARE(picker.rowCount(), 0);
        picker.setSearch("");
        QCOMPARE(picker.rowCount(), 1);
        picker.toggle(0);
        picker.setCategory("");
        QCOMPARE(picker.data(picker.index(3), ProductPickerModel::SelectedRole), true);
        QCOMPARE(picker.data(picker.index(2), ProductPickerModel::SelectedRole), false);
        QCOMPARE(picker.selectedCount(), 2);
        QCOMPARE(picker.addLabel(), "Ajouter 2 produits au devis");
        QStringList names;
        for (const Product &product : picker.result().value<QList<Product>>())
            names << product.name;
        QCOMPARE(names, QStringList({"Disjoncteur", "Caméra dôme"}));
        picker.setSearch("rigide ");
        QCOMPARE(picker.rowCount(), 0); // the search is not trimmed
        // Space with no current row after a search asks for row -1.
        picker.toggle(-1);
        picker.toggle(0);
        QCOMPARE(picker.selectedCount(), 2);
    }

    // Totals.

    void totalsLabels_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("no tax") << "0" << QStringList({"Sous-total", "TOTAL", "Total"});
        QTest::newRow("tax 16") << "16" << QStringList({"Sous-total HT", "TOTAL TTC", "Total TTC"});
    }

    void totalsLabels()
    {
        QFETCH(QString, tax);
        QFETCH(QStringList, labels);
        auto controller = editorOn({line("Prise", 2, 100)});
        QuoteTotals *totals = controller->totals();
        totals->setTaxPercent(tax);
        QCOMPARE(QStringList({totals->subtotalLabel(), totals->totalLabel(), totals->barLabel()}),
                 labels);
        QCOMPARE(totals->taxLabel(), "TVA");
        QCOMPARE(totals->tax(), tax == "0" ? "0,00 USD" : "32,00 USD");
    }

    void totalsFollowTheTyping()
    {
        Settings::instance().set("tax_label", "TPS");
        auto controller = editorOn({line("Prise", 2, 100)});
        QuoteTotals *totals = controller->totals();
        QCOMPARE(totals->taxLabel(), "TPS");
        QCOMPARE(totals->discount(), "0,00 USD");
        totals->setDiscountValue("5");
        QCOMPARE(totals->discount(), "- 10,00 USD");
        totals->setLaborValue("10");
        QCOMPARE(totals->labor(), "20,00 USD");
        totals->setLaborMode(QuoteTotals::Amount);
        QCOMPARE(totals->laborValue(), "10");
        QCOMPARE(totals->labor(), "10,00 USD");
        QVERIFY(controller->isDirty());
        totals->setLaborMode(QuoteTotals::Percent);
        QCOMPARE(totals->labor(), "20,00 USD");
        totals->setTaxPercent("16 %");
        QCOMPARE(totals->taxError(), QString());
        QCOMPARE(totals->total(), "242,44 USD");
        totals->setTaxPercent("");
        totals->setContingencyValue("2,5%");
        QCOMPARE(totals->contingency(), "5,50 USD");
        totals->setContingencyValue("");
        QCOMPARE(totals->subtotal(), "220,00 USD");
        QCOMPARE(totals->total(), "209,00 USD");
        controller->leave();
        const Quote quote = stored(*controller->quote().id);
        QCOMPARE(quote.laborValue, 10.0);
        QCOMPARE(quote.laborMode, AmountMode::percent);
        QCOMPARE(quote.discountValue, 5.0);
    }

    // Currency.

    void changeCurrency_data()
    {
        QTest::addColumn<QString>("rates"); // "CODE=rate;…"
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("labor"); // "percent:10" or "amount:100"
        QTest::addColumn<QString>("contingency");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer"); // -1: no question expected
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("priceField");
        QTest::addColumn<QString>("laborField");
        QTest::addColumn<QString>("contingencyField");

        const QString noToast;
        QTest::newRow("same currency") << "" << 10.0 << "percent:10"
                                       << "percent:0"
                                       << "USD" << -1 << noToast << "10"
                                       << "10"
                                       << "";
        QTest::newRow("nothing to convert") << "EUR=0.8" << 0.0 << "percent:10"
                                            << "amount:50"
                                            << "EUR" << -1 << noToast << ""
                                            << "10"
                                            << "50";
        QTest::newRow("converted") << "EUR=0.8" << 10.0 << "percent:10"
                                   << "amount:50"
                                   << "EUR" << 1 << noToast << "8"
                                   << "10"
                                   << "40";
        QTest::newRow("refused") << "EUR=0.8" << 10.0 << "percent:10"
                                 << "percent:0"
                                 << "EUR" << 0 << noToast << "10"
                                 << "10"
                                 << "";
        QTest::newRow("labour amount only") << "EUR=3" << 0.0 << "amount:100"
                                            << "percent:5"
                                            << "EUR" << 1 << noToast << ""
                                            << "300"
                                            << "5";
        QTest::newRow("no rate for the new code")
            << "" << 10.0 << "percent:0"
            << "percent:0"
            << "XAF" << -1
            << "Pas de taux XAF dans Paramètres : les montants ne sont pas convertis."
            << "10"
            << ""
            << "";
        QTest::newRow("no rate for the old code")
            << "XAF=600" << 10.0 << "percent:0"
            << "percent:0"
            << "XAF" << -1
            << "Pas de taux XAF dans Paramètres : les montants ne sont pas convertis."
            << "10"
            << ""
            << "";
    }

    void changeCurrency()
    {
        QFETCH(QString, rates);
        QFETCH(double, price);
        QFETCH(QString, labor);
        QFETCH(QString, contingency);
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QString, toast);
        QFETCH(QString, priceField);
        QFETCH(QString, laborField);
        QFETCH(QString, contingencyField);

        for (const QString &rate : rates.split(';', Qt::SkipEmptyParts))
            Settings::instance().set("rate_" + rate.section('=', 0, 0), rate.section('=', 1));
        Quote quote = storedQuote("DEV-2026-0200", {line("Prise", 2, price)});
        // "no rate for the old code" starts from a currency without a rate.
        quote.currency
            = QTest::currentDataTag() == QByteArray("no rate for the old code") ? "GBP" : "USD";
        const auto [laborMode, laborValue]
            = std::pair(labor.section(':', 0, 0), labor.section(':', 1));
        quote.laborMode = modeOf(laborMode);
        quote.laborValue = laborValue.toDouble();
        quote.contingencyMode = modeOf(contingency.section(':', 0, 0));
        quote.contingencyValue = contingency.section(':', 1).toDouble();
        quote.discountMode = AmountMode::amount;
        quote.taxPercent = 16;
        AppDb::instance().saveQuote(quote);

        auto controller = editor(quote.id);
        if (answer >= 0)
            m_ui->confirmAnswers << bool(answer);
        test::await(controller->changeCurrency(code));

        if (answer >= 0) {
            const QString from = quote.currency;
            QCOMPARE(m_ui->confirmations,
                     QStringList {"Convertir les montants de " + from + " en " + code + " ?"});
            QCOMPARE(m_ui->confirmButtons, QStringList {"Convertir"});
        } else {
            QVERIFY(m_ui->confirmations.isEmpty());
        }
        QCOMPARE(m_ui->toasts, toast.isEmpty() ? QStringList() : QStringList {toast});
        QCOMPARE(controller->currency(), code);
        QCOMPARE(controller->totals()->currency(), code);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), priceField);
        QCOMPARE(controller->quote().items[0].unitPrice, parseNum(priceField));
        QCOMPARE(controller->totals()->laborValue(), laborField);
        QCOMPARE(controller->totals()->contingencyValue(), contingencyField);
        QCOMPARE(controller->totals()->discountValue(), "");
        QCOMPARE(controller->totals()->taxPercent(), "16");
        QCOMPARE(controller->isDirty(), code != quote.currency);
        QVERIFY(controller->lines()->text(0, QuoteLinesModel::AmountRole).endsWith(" " + code));
    }

    void aConvertedAmountIsRoundedInItsField()
    {
        Settings::instance().set("rate_EUR", "3");
        Quote quote = storedQuote("DEV-2026-0300", {line("Prise", 1, 0)});
        quote.currency = "EUR";
        quote.laborMode = AmountMode::amount;
        quote.laborValue = 100;
        AppDb::instance().saveQuote(quote);
        auto controller = editor(quote.id);
        m_ui->confirmAnswers << true;
        test::await(controller->changeCurrency("USD"));
        QCOMPARE(controller->totals()->laborValue(), "33,3333");
        QCOMPARE(controller->quote().laborValue, 33.3333);
        QCOMPARE(controller->totals()->labor(), "33,33 USD");
    }

    void currencyChoices()
    {
        auto controller = editor();
        QCOMPARE(controller->currencyOptions().size(), 35);
        QCOMPARE(controller->currencyOptions()[0], "USD – Dollar américain");
        QCOMPARE(controller->currencyIndex(), 0);
        controller->currencyChosen(2);
        QCOMPARE(controller->currency(), "EUR");
        QCOMPARE(controller->currencyIndex(), 2);

        m_ui->openAnswers["OtherCurrencyDialog"] << QVariant("fcfa ");
        test::await(controller->otherCurrency());
        QCOMPARE(m_ui->opened.last().component, "OtherCurrencyDialog");
        QCOMPARE(controller->currency(), "FCFA");
        QCOMPARE(controller->currencyOptions().size(), 36);
        QCOMPARE(controller->currencyOptions().last(), "FCFA");
        QCOMPARE(controller->currencyIndex(), 35);
        QCOMPARE(controller->totals()->total(), "0,00 FCFA");
        controller->currencyChosen(35);
        QCOMPARE(controller->currency(), "FCFA");

        test::await(controller->otherCurrency()); // dismissed
        m_ui->openAnswers["OtherCurrencyDialog"] << QVariant("  ");
        test::await(controller->otherCurrency());
        QCOMPARE(controller->currency(), "FCFA");
        controller->leave();
        QCOMPARE(stored(*controller->quote().id).currency, "FCFA");
    }
};

QTEST_MAIN(TestQuoteEditor)
#include "test_quote_editor.moc"
