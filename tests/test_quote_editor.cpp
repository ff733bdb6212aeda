/*
 * Takes the quote editor from loading to saving and compares what its fields show, the Quote it
 * holds and the one read back from the store. The tests open it on a new quote, a stored id or a
 * copy, change it through the setters, the lines model or the client picker, and end with save(),
 * saveClicked() or leave(). These share the storing but differ in what they tell the person and in
 * whether they close the editor. Answers to sheets and pages are queued in the scripted Ui before
 * the action that asks for them, and settings are written before the editor that reads them is
 * opened.
 */
#include "await.h"
#include "client_picker.h"
#include "db.h"
#include "quote_editor_fixture.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

// The quote editor through its controller: a quote opened new, stored or
// as a copy, its client, status, signature and logo, and what is stored
// when it is saved or left, also after another workstation saved it.
class TestQuoteEditor : public QuoteEditorTestCase
{
    Q_OBJECT

private slots:
    // Another workstation saved the quote while it was open here: the save is
    // refused, and the person reloads it, keeps their version as a copy, or
    // dismisses the question and keeps typing.
    void aQuoteSavedElsewhereIsReloadedOrKeptAsACopy_data()
    {
        // The answer is the position in the question's sheet, 0 to reload and 1 to copy, or no
        // value when it is dismissed. Only the copy adds a second quote to the store.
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
        // The callback gets an AppDb on the same address, which plays the other workstation. It
        // passes the revision it has just read, so its own save is accepted and the one the editor
        // loaded becomes outdated.
        AppDb::withStore(AppDb::instance().address(), [&](AppDb &there) {
            qint64 revision = there.revision(QStringLiteral("quotes"), id);
            Quote theirs = *there.quote(id);
            theirs.subject = QStringLiteral("Autre poste");
            there.saveQuote(theirs, &revision);
        });
        // Typed after the other save, so the editor now holds a change of its own on top of an
        // outdated quote.
        type(*controller, 0, QuoteLinesModel::DesignationRole, QStringLiteral("Gaine"));
        m_ui->chooseAnswers << answer;
        // The save returns false without waiting for the person's answer. The question comes up
        // afterwards, which is why the sheet and the shown line are polled with QTRY_COMPARE.
        QVERIFY(!controller->save(false));
        QCOMPARE(m_ui->toasts.first(),
                 QStringLiteral("Ce devis a été modifié sur un autre poste."));
        QTRY_COMPARE(m_ui->sheets.size(), 1);
        QTRY_COMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), shownLine);
        QCOMPARE(AppDb::instance().quotes().size(), quotes);
        // Whatever the answer, the original keeps what the other workstation stored: its subject
        // and the line "Câble". A dismissed question leaves "Gaine" in the editor only.
        QCOMPARE(stored(id).subject, QStringLiteral("Autre poste"));
        QCOMPARE(stored(id).items.first().designation, QStringLiteral("Câble"));
        if (quotes == 2) {
            const Quote copy = controller->quote();
            // The copy needs an id and a number of its own, or storing it would overwrite the
            // original or double its number.
            QVERIFY(copy.id != id);
            QVERIFY(copy.number != stored(id).number);
            QCOMPARE(stored(*copy.id).items.first().designation, QStringLiteral("Gaine"));
        }
    }

    // Loading and leaving.

    void newQuoteLeftAtOnceIsStoredWithItsNumber()
    {
        // The second round gets 0002 only because the first quote was really stored with 0001.
        for (const QString number :
             {QStringLiteral("DEV-2026-0001"), QStringLiteral("DEV-2026-0002")}) {
            auto controller = editor();
            QVERIFY(controller->isLoaded());
            // A new quote counts as changed from the start; that is why leaving it untouched still
            // stores it.
            QVERIFY(controller->isDirty());
            QCOMPARE(controller->lines()->rowCount(), 1);
            QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
            controller->leave();
            QCOMPARE(closed.size(), 1);
            QCOMPARE(controller->number(), number);
            const Quote quote = stored(*controller->quote().id);
            QCOMPARE(quote.number, number);
            QCOMPARE(quote.date.date(), QDate(2026, 3, 5));
            // The editor opens with one empty line to type in, and that line is dropped when the
            // quote is stored.
            QVERIFY(quote.items.isEmpty());
        }
        QCOMPARE(AppDb::instance().quotes().size(), 2);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void newQuoteTakesTheSettingsDefaults()
    {
        Settings &settings = Settings::instance();
        // Settings are text as a person writes them: "5,5" with a decimal comma has to be read as
        // 5.5. No discount is set here, so it falls back to a percentage of 0.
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
        // The fields show the numbers as they would be typed, 150.0 as "150" and 5.5 as "5,5",
        // while a discount of 0 is shown as an empty field.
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
        // Here -1 stands for a text that must be refused. Blanks around the number or between its
        // digits are accepted, so "1 000" gives 1000, but a decimal or a negative number is not.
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
        // The same text is tried twice: first as the default for new quotes, where an unreadable
        // one silently gives 30, then typed into a stored quote, where it is an error.
        Settings::instance().set("validity_days", text);
        QCOMPARE(editor()->quote().validityDays, days < 0 ? 30 : days);
        auto controller = editorOn({});
        controller->setValidity(text);
        QCOMPARE(controller->validityError().isEmpty(), days >= 0);
        QCOMPARE(controller->save(true), days >= 0);
        // After a refused save the store still holds the 30 days the quote was created with, so
        // "12,5" gives an error in the editor and 30 here.
        QCOMPARE(stored(*controller->quote().id).validityDays, days < 0 ? 30 : days);
    }

    void copyKeepsTheContentAndRenewsTheRest()
    {
        // The source has an older date, a validity of 10 days, an accepted status and a signature,
        // so a value wrongly carried over to the copy would differ from the renewed one.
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
        // Read back rather than taken from source, so that both sides of the later comparisons
        // have been through the store.
        const Quote before = stored(*source.id);

        // No id is given, only the quote to copy from. The copy exists in the editor alone until
        // it is left, and is therefore dirty.
        auto controller = editor({}, AppDb::instance().quote(*source.id));
        QVERIFY(controller->isDirty());
        controller->leave();
        const Quote copy = stored(*controller->quote().id);

        QVERIFY(copy.id != source.id);
        // The source's number, 0042 of 2025, does not count for 2026: the numbering starts at 0001
        // for the new year.
        QCOMPARE(copy.number, "DEV-2026-0001");
        QCOMPARE(copy.date.date(), QDate(2026, 3, 5));
        QCOMPARE(copy.validityDays, 30);
        QCOMPARE(copy.status, QuoteStatus::draft);
        QCOMPARE(copy.clientSignature, "");
        // The six renewed fields are taken from the copy and everything else from the source. One
        // comparison then covers the client, the amounts, the notes and the lines with their
        // catalogue ids. A new field of Quote that a copy should renew has to be added here.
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
        // The tester watches the lines model for as long as it lives and fails the test if the
        // model breaks the rules Qt sets for item models.
        QAbstractItemModelTester tester(controller->lines());
        // The line added is a default QuoteItem: a quantity of 1 in "pce", and a price left empty
        // rather than shown as 0.
        QCOMPARE(controller->quote().items, QList<QuoteItem> {QuoteItem()});
        QCOMPARE(field(*controller, 0, QuoteLinesModel::DesignationRole), "");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::QuantityRole), "1");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::UnitRole), "pce");
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), "");
        // Adding the empty line is not a change by the person, so a stored quote opens clean. The
        // copy is dirty because it has not been stored yet.
        QCOMPARE(controller->isDirty(), copy);
    }

    void aVanishedQuoteClosesTheEditor()
    {
        const Quote quote = storedQuote("DEV-2026-0003");
        AppDb::instance().deleteQuote(*quote.id);
        // Built by hand because the spy has to be connected before load() is called.
        auto controller = std::make_unique<QuoteEditController>();
        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->load(quote.id);
        // The request to close comes through the event loop after load() has returned. Had it been
        // sent during load(), wait() would look for a second one and time out.
        QVERIFY(closed.wait());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!controller->isLoaded());
    }

    void typedFieldsAreStoredWhenLeaving()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        QVERIFY(!controller->isDirty());
        // The blanks around the subject are dropped by the time it is stored, while those between
        // its words stay.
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
        // No event loop runs between the two lines, so the request to close is sent from within
        // leave() itself.
        QCOMPARE(closed.size(), 1);
    }

    void onlyTheSaveButtonSaysSo()
    {
        auto controller = editor();
        // A successful save() is silent, also for a new quote; the message belongs to
        // saveClicked(). The second save updates the same quote, so the store still holds one.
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
        // Without this table the lines cannot be stored, so any later save fails with an error
        // from the store that names it.
        AppDb::instance().execute("DROP TABLE quote_items");
        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->leave();
        // Closing would lose the new subject, so leave() keeps the editor open and dirty when the
        // save fails. It says nothing by itself.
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
        // Signatures are kept as Base64 text; any text that is not empty is enough here for the
        // quote to count as signed.
        quote.clientSignature = "iVBORw0KGgo=";
        AppDb::instance().saveQuote(quote);
        auto controller = editor(quote.id);
        QCOMPARE(controller->statusOptions(),
                 QStringList({"Brouillon", "Envoyé", "Accepté", "Refusé"}));
        QVERIFY(controller->isSignedByClient());
        // Position 3 is "Refusé" in the options above. This and the removed signature change only
        // the editor's quote until leave() stores them.
        controller->setStatusIndex(3);
        controller->removeSignature();
        QVERIFY(!controller->isSignedByClient());
        controller->leave();
        QCOMPARE(stored(*quote.id).status, QuoteStatus::refused);
        QCOMPARE(stored(*quote.id).clientSignature, "");
    }

    // An empty setting, a text that is not Base64 and Base64 of something other than an image all
    // give no logo, each failing at a later step than the one before. The last row encodes a 4 by
    // 4 image in memory, so no image file is needed.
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
        // The temporary editor is gone after this line; the logo is kept as a string of its own.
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
        // Saved in the reverse of the expected order, so the list given to the sheet has to be
        // sorted. Case is ignored: by character code the capital B would come before the small a.
        AppDb::instance().saveClient(bruno);
        AppDb::instance().saveClient(alain);
        auto controller = editor();
        // An invalid QVariant is what the sheet returns when it is closed without a choice; the
        // quote then stays without a client.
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
        // The search ignores case and matches inside the name, here the start of its second word.
        picker.setSearch("KAS");
        QCOMPARE(picker.rowCount(), 1);
        picker.setSearch("07");
        QCOMPARE(picker.rowCount(), 0); // only the name is searched
        // Enter with no current row after a search asks for row -1.
        QVERIFY(!picker.clientAt(-1).isValid());
        // The search leaves no row, so row 0 is past the end and gives an invalid QVariant, the
        // same answer as for no choice.
        QVERIFY(!picker.clientAt(0).isValid());
        // Emptying the search brings back both clients, and row 1 is then the second in name
        // order.
        picker.setSearch("");
        m_ui->openAnswers["ClientPickerSheet"] << picker.clientAt(1);
        test::await(controller->pickClient());
        QCOMPARE(controller->quote().clientId, bruno.id);
        QCOMPARE(controller->clientText(), "Bruno Kasa · 07 22");
        // Choosing a client already stored links it to the quote without storing it again.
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
        // All four fields are trimmed. A name of blanks becomes empty and gives an invalid
        // QVariant, which the editor takes as no choice, so no client is stored.
        const QVariant client = picker.newClient(name, " 0700 ", " awa@example.com ", " Abidjan ");
        QCOMPARE(client.isValid(), used);
        auto controller = editor();
        m_ui->openAnswers["ClientPickerSheet"] << client;
        test::await(controller->pickClient());
        const QList<Client> clients = AppDb::instance().clients();
        QCOMPARE(clients.size(), used ? 1 : 0);
        QCOMPARE(controller->quote().clientName, used ? "Awa Traoré" : "");
        if (used) {
            // The client had no id when it left the picker. Storing it gives one, and the quote
            // has to hold that same id for its link to work.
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
        // A temporary trigger belongs to this connection and leaves the stored schema alone. It
        // stops each insert into clients with the given text, which the editor has to pass on
        // unchanged.
        AppDb::instance().execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON clients "
                                  "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
        m_ui->openAnswers["ClientPickerSheet"] << picker.newClient("Awa Traoré", "", "", "");
        test::await(controller->pickClient());
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QCOMPARE(controller->quote().clientName, "");
        // Both the name and the id have to stay unset, since a name without an id would show a
        // client that is not in the store.
        QVERIFY(!controller->quote().clientId);
    }
};

VELMOR_TEST_MAIN(TestQuoteEditor)
#include "test_quote_editor.moc"
