/*
 * Drives the controller of the settings page with a fake interface over a real store, and checks
 * what reaches the table, what memory holds and what the person is told. Answers are queued on
 * FakeUi before the call that asks for them, and the test then reads what FakeUi recorded. Typed
 * fields and the two modes wait for saveAll() and make the page dirty, while pictures and the
 * currency are written at once and do not. Later changes are compared with what the page read, so
 * settings it should open on are prepared before page() is called.
 */
#include "await.h"
#include "db.h"
#include "fake_ui.h"
#include "settings.h"
#include "settings_screen.h"
#include "temp_store.h"
#include "test_main.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// The value in the file, not the one in memory.
QString stored(const QString &key)
{
    return TempStore::scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key})
        .toString();
}

// A real picture, so that a tile can decode it. The same image gives the same bytes at each call,
// which lets a test call this once for the input and again for the expected value.
QByteArray png()
{
    QImage image(6, 3, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An unknown key gives an empty map, whose values read as empty or false; imageTiles() checks the
// title first, so that a missing tile is not taken for one that cannot be removed.
QVariantMap tile(const SettingsController &controller, const QString &key)
{
    for (const QVariant &entry : controller.images()) {
        if (entry.toMap().value("key") == key)
            return entry.toMap();
    }
    return {};
}

// The key is written into the condition because a trigger cannot take bound parameters. The
// message is what the tests look for in the toast, to show that the store's own reason reaches the
// person.
void refuseWritesOf(const QString &key)
{
    addRefusal(QStringLiteral("BEFORE INSERT ON settings"),
               QStringLiteral("NEW.key = '%1'").arg(key), QStringLiteral("écriture refusée"));
}

// Another workstation stores `value` for `key` in the open store.
void changeElsewhere(const QString &key, const QString &value)
{
    AppDb::withStore(AppDb::instance().address(), [&](AppDb &there) {
        // An UPDATE does nothing when the key has no row, so this works for seeded keys such as
        // "tax_percent" and not for "footer_note".
        there.execute(QStringLiteral("UPDATE settings SET value = ? WHERE key = ?"), {value, key});
    });
}

// Stands alone when the save stored nothing else; a second sentence follows it when other changes
// went through.
const QString changedElsewhere
    = QStringLiteral("Un paramètre a été modifié sur un autre poste depuis l’ouverture de la page "
                     ": votre valeur n’est pas enregistrée.");

} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<FakeUi> m_ui;

    // The controller gets a bare pointer and m_ui stays the owner. Each test holds its page in a
    // local variable, which is gone before cleanup() destroys the interface.
    std::unique_ptr<SettingsController> page()
    {
        auto controller = std::make_unique<SettingsController>();
        controller->setUi(m_ui.get());
        return controller;
    }

private slots:
    // Rows added for initTestCase are global data: Qt Test runs each test function once for each
    // of them, with init() and cleanup() around it, so the tests below need no engine column.
    void initTestCase_data() { addStoreEngines(); }

    void init()
    {
        VELMOR_FETCH_ENGINE(engine);
        // The store comes first, because the setting written at the end of init() needs one open.
        m_store = std::make_unique<TempStore>(engine);
        m_ui = std::make_unique<FakeUi>();
        // A logo is stored before each test, so that a refused or cancelled pick can be seen to
        // leave it alone.
        Settings::instance().set("logo_b64", "b2xk");
    }

    void cleanup()
    {
        m_ui.reset();
        m_store.reset();
    }

    void aFreshStoreShowsTheDefaults()
    {
        // Takes back the logo that init() stores; with it one tile would be removable and the loop
        // below would fail.
        Settings::instance().set("logo_b64", "");
        auto controller = page();
        QCOMPARE(controller->text("company_name"), "Mon entreprise");
        QCOMPARE(controller->text("tax_percent"), "16");
        QCOMPARE(controller->text("payment_terms"), "50 % à la commande, solde à la livraison.");
        QCOMPARE(controller->text("footer_note"), "");
        // Mode 0 is a percentage and mode 1 an amount, stored as "percent" and "amount".
        QCOMPARE(controller->laborMode(), 0);
        QCOMPARE(controller->contingencyMode(), 0);
        QCOMPARE(controller->rateCodes().size(), 34);
        QCOMPARE(controller->rateCodes().first(), "CDF");
        QCOMPARE(controller->rateCodes().last(), "JPY");
        QCOMPARE(controller->text("rate_EUR"), "");
        QCOMPARE(controller->currencyIndex(), 0);
        QCOMPARE(controller->currencyOptions().first(), "USD – Dollar américain");
        QVERIFY(controller->versionLine().endsWith(" · ZELMAQ GROUP SARL"));
        for (const QVariant &entry : controller->images())
            QVERIFY(!entry.toMap().value("removable").toBool());
        QVERIFY(!controller->isDirty());
    }

    void defaultCurrencyIsStoredWhenChosen()
    {
        // "ABC" is not an offered currency. The page falls back to index 0, the dollar, but only
        // for display: opening it must not rewrite the stored text.
        Settings::instance().set("default_currency", "ABC");
        auto controller = page();
        QCOMPARE(controller->currencyIndex(), 0);
        QCOMPARE(stored("default_currency"), "ABC");
        QSignalSpy changed(controller.get(), &SettingsController::currencyChanged);
        // Written at once, without saveAll(), which is why the page is not dirty afterwards.
        controller->chooseCurrency(2);
        QCOMPARE(stored("default_currency"), "EUR");
        QCOMPARE(controller->currencyIndex(), 2);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!controller->isDirty());
    }

    void pickedImageSizeLimit_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("accepted");
        // The limit counts the bytes of the file, not of the base64 text stored for it: 2,000,000
        // bytes become 2,666,668 characters and are still accepted.
        QTest::newRow("at the limit") << qsizetype(2'000'000) << true;
        QTest::newRow("one byte over") << qsizetype(2'000'001) << false;
    }

    void pickedImageSizeLimit()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, accepted);
        // These bytes are no picture, and the row at the limit is stored all the same: a pick is
        // judged by its size, and a text that cannot be drawn is left to the tile's placeholder.
        const QByteArray bytes(size, 'x');
        m_ui->fileAnswers.enqueue({PickedFile {"logo.png", bytes}});
        auto controller = page();
        QSignalSpy redrawn(controller.get(), &SettingsController::imagesChanged);
        test::await(controller->pickImage("logo_b64"));
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QVERIFY(m_ui->fileRequests.first().images);
        QCOMPARE(stored("logo_b64"), accepted ? QString::fromLatin1(bytes.toBase64()) : "b2xk");
        QCOMPARE(m_ui->toasts,
                 accepted ? QStringList() : QStringList {"Image trop lourde (2 Mo maximum)."});
        // The tiles are redrawn only when something was stored; a refused file leaves the old
        // picture on show.
        QCOMPARE(redrawn.size(), accepted ? 1 : 0);
    }

    void aCancelledPickChangesNothing()
    {
        auto controller = page();
        // No answer is queued, which stands for a file picker closed without a choice.
        test::await(controller->pickImage("stamp_b64"));
        QCOMPARE(stored("logo_b64"), "b2xk");
        // The fallback comes back, so the cancelled pick made no entry at all, not even an empty
        // one.
        QCOMPARE(Settings::instance().get("stamp_b64", "absent"), "absent");
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void imageTiles_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("shown");
        // This row and the next are two ways of holding no picture: a text with characters outside
        // the base64 alphabet, and proper base64 whose bytes are only words.
        QTest::newRow("not base64") << "pas du base64 !" << false;
        QTest::newRow("not an image")
            << QString::fromLatin1(QByteArray("bonjour").toBase64()) << false;
        QTest::newRow("png") << QString::fromLatin1(png().toBase64()) << true;
    }

    // Whatever is stored can be removed, even a text that shows only the
    // placeholder; removing stores an empty text at once.
    void imageTiles()
    {
        QFETCH(QString, setting);
        QFETCH(bool, shown);
        Settings::instance().set("stamp_b64", setting);
        auto controller = page();
        QVariantMap stamp = tile(*controller, "stamp_b64");
        QCOMPARE(stamp.value("title"), "Cachet / sceau");
        QCOMPARE(!stamp.value("image").toString().isEmpty(), shown);
        QVERIFY(stamp.value("removable").toBool());
        controller->removeImage("stamp_b64");
        QCOMPARE(stored("stamp_b64"), "");
        // Fetched again because the map held so far is a copy of the tile as it was before the
        // removal.
        stamp = tile(*controller, "stamp_b64");
        QVERIFY(stamp.value("image").toString().isEmpty());
        QVERIFY(!stamp.value("removable").toBool());
    }

    void drawnSignature_data()
    {
        QTest::addColumn<QVariant>("drawn");
        QTest::addColumn<QString>("signature");
        QTest::newRow("drawn") << QVariant(png()) << QString::fromLatin1(png().toBase64());
        // A null answer means that nothing was drawn, and the signature already stored must stay:
        // writing the empty answer would erase it.
        QTest::newRow("empty pad") << QVariant() << "c2lnbg==";
    }

    void drawnSignature()
    {
        QFETCH(QVariant, drawn);
        QFETCH(QString, signature);
        Settings::instance().set("signature_b64", "c2lnbg==");
        // Answers are queued under the name of the component to be opened, so it must match the
        // one drawSignature() asks for.
        m_ui->openAnswers["SignatureScreen"].enqueue(drawn);
        auto controller = page();
        test::await(controller->drawSignature());
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened.first().properties.value("title"), "Ma signature");
        QCOMPARE(stored("signature_b64"), signature);
    }

    void saveAllStoresWhatIsTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Blanks and line breaks go from both ends only; the break inside the address of the next
        // row is kept.
        QTest::newRow("trimmed") << "company_name"
                                 << "  Volta SARL \n"
                                 << "Volta SARL";
        QTest::newRow("lines kept") << "company_address"
                                    << "12 av. du Lac\nGoma"
                                    << "12 av. du Lac\nGoma";
        // The test stores "0,92" before it opens the page, so emptying the field is a real change.
        // The rate is then kept as an empty text.
        QTest::newRow("emptied rate") << "rate_EUR"
                                      << ""
                                      << "";
        // A readable number is stored as typed, with its blank and comma, and not rewritten in
        // another form; it is turned into a number when it is used.
        QTest::newRow("rate with comma") << "rate_CDF"
                                         << "2 800,5"
                                         << "2 800,5";
        // A change is judged by the text: "16 %" differs from the seeded "16" and makes the page
        // dirty, though both mean the same rate.
        QTest::newRow("tax with its percent sign") << "tax_percent"
                                                   << "16 %"
                                                   << "16 %";
        // The single blank is trimmed to an empty text, which is stored as a prefix chosen empty
        // and does not bring "DEV" back.
        QTest::newRow("emptied prefix") << "quote_prefix"
                                        << " "
                                        << "";
    }

    void saveAllStoresWhatIsTyped()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Settings::instance().set("rate_EUR", "0,92");
        auto controller = page();
        controller->edit(key, typed);
        QVERIFY(controller->isDirty());
        QVERIFY(controller->saveAll());
        QCOMPARE(stored(key), kept);
        QCOMPARE(Settings::instance().get(key), kept);
        QVERIFY(!controller->isDirty());
    }

    void saveAllStoresTheModes_data()
    {
        QTest::addColumn<int>("labor");
        QTest::addColumn<int>("contingency");
        QTest::addColumn<QString>("laborStored");
        QTest::addColumn<QString>("contingencyStored");
        // The two modes take opposite values in each row, so a save that swapped them would fail.
        // Both start at 0, so one of them is always a change.
        QTest::newRow("Montant, %") << 1 << 0 << "amount"
                                    << "percent";
        QTest::newRow("%, Montant") << 0 << 1 << "percent"
                                    << "amount";
    }

    void saveAllStoresTheModes()
    {
        QFETCH(int, labor);
        QFETCH(int, contingency);
        QFETCH(QString, laborStored);
        QFETCH(QString, contingencyStored);
        auto controller = page();
        controller->setLaborMode(labor);
        controller->setContingencyMode(contingency);
        QVERIFY(controller->isDirty());
        controller->saveAll();
        QCOMPARE(stored("labor_mode"), laborStored);
        QCOMPARE(stored("contingency_mode"), contingencyStored);
        // A second page reads the stored word and must turn it back into the same index.
        QCOMPARE(page()->laborMode(), labor);
    }

    // Only what was changed is in the batch: an untouched rate is not written.
    void oneSaveOneMessageOneCallback()
    {
        auto controller = page();
        QSignalSpy saved(controller.get(), &SettingsController::saved);
        // Nothing was edited, yet the save succeeds: it shows its message and emits saved() each
        // time it is asked.
        controller->saveAll();
        QCOMPARE(m_ui->toasts, QStringList {"Paramètres enregistrés."});
        QCOMPARE(saved.size(), 1);
        // The page shows this rate as an empty field but the table has no row for it; a save that
        // wrote all the fields would create one.
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM settings WHERE key = 'rate_JPY'").toInt(),
                 0);
        controller->saveAll();
        QCOMPARE(m_ui->toasts.size(), 2);
        QCOMPARE(saved.size(), 2);
    }

    // A setting another workstation changed while the page was open keeps
    // that workstation's value when the page saves others.
    void onlyTheChangedFieldsAreStored()
    {
        auto controller = page();
        // Changed after the page was built, so the page still holds the earlier tax and mode.
        // Neither is edited here, so neither is in the batch, and the save has no conflict to
        // report.
        changeElsewhere("tax_percent", "18");
        changeElsewhere("labor_mode", "amount");
        controller->edit("company_name", "Volta SARL");
        controller->setContingencyMode(1);
        QVERIFY(controller->saveAll());
        QCOMPARE(stored("company_name"), "Volta SARL");
        QCOMPARE(stored("contingency_mode"), "amount");
        QCOMPARE(stored("tax_percent"), "18");
        QCOMPARE(stored("labor_mode"), "amount");
        QCOMPARE(m_ui->toasts, QStringList {"Paramètres enregistrés."});
    }

    // A field changed both here and on another workstation is not stored
    // over the other's value: the save says so, the page's other changes are
    // stored, and the person chooses whose value stays.
    void aFieldChangedElsewhereIsNotOverwritten_data()
    {
        QTest::addColumn<int>("choice"); // -1: the question dismissed
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("the other workstation's") << 0 << "18"
                                                 << "18" << false;
        QTest::newRow("mine") << 1 << "20"
                              << "20" << false;
        QTest::newRow("question dismissed") << -1 << "20"
                                            << "18" << true;
    }

    void aFieldChangedElsewhereIsNotOverwritten()
    {
        QFETCH(int, choice);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        QFETCH(bool, dirty);
        // Queued only for a real choice; with no answer waiting, the question counts as dismissed.
        if (choice >= 0)
            m_ui->chooseAnswers << choice;
        auto controller = page();
        // The page has already read "16". Once "20" is typed, the table's "18" is neither the
        // value read nor the new one, and that makes it a conflict.
        changeElsewhere("tax_percent", "18");
        controller->edit("tax_percent", "20");
        controller->edit("company_name", "Volta SARL");
        QSignalSpy saved(controller.get(), &SettingsController::saved);
        // False tells that at least one change was not stored; saved() is still emitted once,
        // because the company name was.
        QVERIFY(!controller->saveAll());
        QCOMPARE(m_ui->toasts.first(),
                 changedElsewhere + QStringLiteral(" Vos autres changements sont enregistrés."));
        QCOMPARE(stored("company_name"), "Volta SARL");
        QCOMPARE(stored("tax_percent"), "18");
        QCOMPARE(saved.size(), 1);
        QVERIFY(controller->isDirty());

        // The question is put after saveAll() has returned, so the event loop has to run before it
        // appears. Until it is answered the page stays dirty in all three rows.
        QTRY_COMPARE(m_ui->sheets.size(), 1);
        // The last option is choice 1, the one that stores 20 over the other workstation's 18;
        // choice 0 takes the 18 into the field.
        QCOMPARE(m_ui->sheets.first().last().label,
                 "Garder mes valeurs (celles de l’autre poste sont remplacées)");
        // A dismissed question decides nothing: the field keeps the typed 20 while table and
        // memory hold 18, and that difference is why the page is still dirty.
        QCOMPARE(controller->text("tax_percent"), shown);
        QCOMPARE(stored("tax_percent"), kept);
        QCOMPARE(Settings::instance().get("tax_percent"), kept);
        QCOMPARE(controller->isDirty(), dirty);
        QCOMPARE(controller->text("company_name"), "Volta SARL");
        if (dirty) {
            // Asked again at the next save: never stored over it unseen.
            QVERIFY(!controller->saveAll());
            // The company name went in with the first save, so this time there are no other
            // changes to mention and the sentence stands alone.
            QCOMPARE(m_ui->toasts.last(), changedElsewhere);
            QCOMPARE(stored("tax_percent"), "18");
        }
    }

    // The reason reaches the person; nothing of the batch is in the file, and
    // the page keeps the edits as unsaved.
    // A number field that cannot be read is marked, and the save is refused
    // naming it: nothing of the batch is stored.
    void unreadableNumbersAreNotSaved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("rate") << "rate_CDF"
                              << "2850 FC"
                              << "Taux CDF";
        QTest::newRow("tax") << "tax_percent"
                             << "seize"
                             << "Taux de taxe";
        // Labour is in percent mode here, so a percent sign would be read, but a currency sign is
        // not part of a number in either mode.
        QTest::newRow("labour") << "labor_value"
                                << "10 $"
                                << "Main-d’œuvre";
        // One percent sign may end a percentage; a second one makes the text unreadable.
        QTest::newRow("contingencies") << "contingency_value"
                                       << "5%%"
                                       << "Imprévus";
    }

    void unreadableNumbersAreNotSaved()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        auto controller = page();
        QSignalSpy errorsChanged(controller.get(), &SettingsController::errorsChanged);
        // A valid edit goes along with the bad one, to show that a single unreadable field holds
        // back the whole page.
        controller->edit("company_name", "Volta SARL");
        controller->edit(key, typed);
        // The field is marked as it is edited, before any save is tried.
        QVERIFY(!errorsChanged.isEmpty());
        QCOMPARE(controller->errors(), QVariantMap({{key, "Nombre illisible"}}));
        QVERIFY(!controller->saveAll());
        // The blanks inside the quotation marks are no-break ones, written as escapes because they
        // look like ordinary blanks in the source.
        QCOMPARE(m_ui->toasts,
                 QStringList {QStringLiteral("Nombre illisible dans «\u00A0%1\u00A0» : "
                                             "rien n’est enregistré.")
                                  .arg(named)});
        QCOMPARE(stored("company_name"), "Mon entreprise");
        QVERIFY(controller->isDirty());
    }

    // A number an earlier version stored as typed shows as unreadable at once.
    void storedUnreadableRateIsMarked()
    {
        // Stored before the page is built and never edited, so the mark can only come from
        // checking the fields on opening.
        Settings::instance().set("rate_EUR", "0,92 €");
        auto controller = page();
        QCOMPARE(controller->errors(), QVariantMap({{"rate_EUR", "Nombre illisible"}}));
    }

    // "10 %" is a percentage: read as labour in percent, refused as an amount.
    void theModeDecidesWhetherAPercentSignIsRead()
    {
        auto controller = page();
        controller->edit("labor_value", "10 %");
        QVERIFY(controller->errors().isEmpty());
        // The text is not typed again: changing the mode alone must check it anew, since what was
        // a valid percentage is no valid amount.
        controller->setLaborMode(1);
        QCOMPARE(controller->errors(), QVariantMap({{"labor_value", "Nombre illisible"}}));
    }

    void aRefusedSaveIsTold()
    {
        refuseWritesOf("footer_note");
        auto controller = page();
        controller->edit("company_name", "Volta SARL");
        controller->edit("footer_note", "IBAN");
        QSignalSpy saved(controller.get(), &SettingsController::saved);
        QVERIFY(!controller->saveAll());
        // A single message: the refusal takes the place of the usual success toast and is not
        // added to it.
        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY2(m_ui->toasts.first().contains("écriture refusée"),
                 qPrintable(m_ui->toasts.first()));
        QCOMPARE(saved.size(), 0);
        QCOMPARE(stored("company_name"), "Mon entreprise");
        QVERIFY(controller->isDirty());
    }

    void aRefusedImageIsTold()
    {
        refuseWritesOf("banner_b64");
        // A proper picture well under the size limit, so the only thing that can refuse it is the
        // store.
        m_ui->fileAnswers.enqueue({PickedFile {"banniere.png", png()}});
        auto controller = page();
        test::await(controller->pickImage("banner_b64"));
        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY(m_ui->toasts.first().contains("écriture refusée"));
    }

    // Pictures and the currency are in the file before the question; typed
    // fields only when the person says so.
    void leavingWithTypedChanges_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("name");
        QTest::newRow("Enregistrer") << QVariant("save") << true << "Volta SARL";
        QTest::newRow("Ne pas enregistrer") << QVariant("discard") << true << "Mon entreprise";
        // A null answer is neither a yes nor a no, so the page stays open and the typed name stays
        // out of the table.
        QTest::newRow("question dismissed") << QVariant() << false << "Mon entreprise";
    }

    void leavingWithTypedChanges()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, closes);
        QFETCH(QString, name);
        m_ui->fileAnswers.enqueue({PickedFile {"logo.png", png()}});
        m_ui->openAnswers["SettingsLeaveDialog"].enqueue(answer);
        auto controller = page();
        test::await(controller->pickImage("logo_b64"));
        // Index 3 is XAF, and it is in the table before leave() is called.
        controller->chooseCurrency(3);
        controller->edit("company_name", "Volta SARL");
        QCOMPARE(stored("logo_b64"), QString::fromLatin1(png().toBase64()));
        QCOMPARE(stored("default_currency"), "XAF");

        QSignalSpy closed(controller.get(), &SettingsController::closeRequested);
        QSignalSpy saved(controller.get(), &SettingsController::saved);
        test::await(controller->leave());
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened.first().component, "SettingsLeaveDialog");
        QCOMPARE(closed.size(), closes ? 1 : 0);
        QCOMPARE(stored("company_name"), name);
        // Only the answer "save" goes through a save and emits saved(); "discard" closes the page
        // without one.
        QCOMPARE(saved.size(), answer == "save" ? 1 : 0);
        // Discarding gives up the typed fields only; the picked logo was written earlier and is
        // not taken back.
        QCOMPARE(stored("logo_b64"), QString::fromLatin1(png().toBase64()));
    }

    void leavingWithoutTypedChangesAsksNothing()
    {
        auto controller = page();
        controller->removeImage("logo_b64");
        controller->chooseCurrency(1);
        // Typing the text that was already there is not a change: the page compares it with what
        // it read and does not count edits. The picture and the currency are stored by now, so
        // nothing is left to ask about.
        controller->edit("company_name", "Mon entreprise");
        QSignalSpy closed(controller.get(), &SettingsController::closeRequested);
        test::await(controller->leave());
        QCOMPARE(closed.size(), 1);
        QVERIFY(m_ui->opened.isEmpty());
    }

    void leavingStaysWhenTheSaveIsRefused()
    {
        // The person asks for a save and the store refuses it. Closing now would lose the typed
        // name, so the page stays open and shows the reason once.
        refuseWritesOf("company_name");
        m_ui->openAnswers["SettingsLeaveDialog"].enqueue("save");
        auto controller = page();
        controller->edit("company_name", "Volta SARL");
        QSignalSpy closed(controller.get(), &SettingsController::closeRequested);
        test::await(controller->leave());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(m_ui->toasts.size(), 1);
    }
};

VELMOR_TEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
