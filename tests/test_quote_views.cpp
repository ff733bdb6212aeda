/*
 * Drives the quote list and the quote editor through an application window, with key presses,
 * clicks and invoked QML signals, then checks both what the screen shows and what the store holds.
 * A test begins with start, which builds the window and pins the clock, and usually goes on to
 * openEditor, which waits for the page and keeps its list of lines in m_sheet. A check that fails
 * inside a helper returns only from that helper, so tests ask QTest whether they have failed
 * before touching the editor. The window, the line list and the pinned clock are shared by the
 * helpers and renewed for each test; cleanup drops the window and frees the clock. Counts of
 * stored quotes assume that a test starts with an empty store.
 */
#include "app_window.h"
#include "clock.h"
#include "db.h"
#include "qml_ui.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "quotes_screen.h"
#include "settings.h"
#include "startup.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

QQuickItem *item(QObject *object)
{
    return qobject_cast<QQuickItem *>(object);
}

// The first shown object under `root` whose `text` is `text`.
QObject *findByText(QObject *root, const QString &text)
{
    // An object with no `visible` property reads as an invalid variant, hence false, and is passed
    // over. With several matches the order of descendants decides, so the text looked for should
    // be unique on the screen.
    for (QObject *object : descendants(root)) {
        if (object->property("text").toString() == text && object->property("visible").toBool())
            return object;
    }
    return nullptr;
}

} // namespace

// The quote screens as the person sees them: layout by window width, the
// keyboard, and leaving the editor.
class TestQuoteViews : public QObject
{
    Q_OBJECT

private:
    // Made by start and destroyed by cleanup, so no window lives on into the next test.
    std::unique_ptr<AppWindow> m_app;
    // Not owned: it belongs to the scene of m_app. Read it only after openEditor, or a test's own
    // lookup, has set it in the same test.
    QQuickItem *m_sheet = nullptr;

    // The clock is pinned once the first frame is up, to 5 March 2026 at 10:00. Numbers given to
    // new quotes depend on it: duplicatingFromTheList expects one from the 2026 series. cleanup
    // removes the pin.
    void start(const QSize &size)
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }

    // Opens the editor on `id` (a new quote when none) the way the quote list
    // does; `sheet` is then its list of lines.
    void openEditor(std::optional<qint64> id = {})
    {
        // With no id the key is left out altogether; an empty map is what asks for a new quote.
        QVariantMap arguments;
        if (id)
            arguments.insert("quoteId", *id);
        m_app->ui()->open("QuoteEditScreen", arguments);
        // Existence, visibility and the end of the entrance are three separate waits. Before the
        // first one passes, the lookup below would give null and the visibility check would go
        // through it.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find("sheet"), 5000);
        m_sheet = m_app->findAs<QQuickItem>("sheet");
        QTRY_VERIFY(m_sheet->isVisible());
        // The page has arrived: it takes the keyboard focus at the end of
        // its entrance.
        auto *stack = m_app->root()->property("stack").value<QQuickItem *>();
        // A test that forced the focus onto a field before this point would have it taken away
        // again by the arriving page.
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

    // The editor on a stored quote of two priced lines; false when it did not open.
    bool openTwoLineQuote()
    {
        // The amounts are 2 × 5 = 10 and 10 × 1.5 = 15. Tests rely on there being exactly two
        // lines, and on the last price being 1.5 before they type over it.
        const Quote quote
            = storedQuote("DEV-2026-0001", {line("Prise", 2, 5), line("Câble", 10, 1.5)});
        openEditor(quote.id);
        // A failed check in openEditor has only returned from openEditor, so the failure is read
        // back from QTest and handed on. The caller must return on false, because m_sheet may then
        // be null or left from an earlier test.
        return !QTest::currentTestFailed();
    }

    // Searched by type on each call instead of being kept, so a test never holds a controller from
    // an editor that has been left. Gives null when no editor is in the scene.
    QuoteEditController *editorController() const
    {
        for (QObject *object : descendants(m_app->root())) {
            if (auto *controller = qobject_cast<QuoteEditController *>(object))
                return controller;
        }
        return nullptr;
    }

    // A company, a catalogue, clients and quotes as a tradesman would have
    // them; gives the id of a quote worth showing.
    qint64 sampleData()
    {
        // A new QImage has uninitialised pixels, so it is filled before anything is drawn;
        // transparent keeps the corners outside the rounded square clear.
        QImage logo(120, 120, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x0D, 0x3B, 0x8C));
        // No pen, so that the square has no outline. A pen is set again below because text is
        // drawn with the pen, not the brush.
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(logo.rect(), 24, 24);
        painter.setPen(QColor(0xFF, 0xC1, 0x07));
        QFont font;
        font.setPixelSize(56);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(logo.rect(), Qt::AlignCenter, "EK");
        // The painter would otherwise stay active on the image until the function ends, and the
        // image is saved before that.
        painter.end();
        QByteArray png;
        // The buffer writes straight into `png`, which then holds the whole encoded picture for
        // the base64 text stored as the logo.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        // Rates are stored as text with a decimal comma, the way a person types them.
        Settings::instance().setMany({{"company_name", "Électro Kivu SARL"},
                                      {"logo_b64", QString::fromLatin1(png.toBase64())},
                                      {"rate_EUR", "0,92"},
                                      {"rate_CDF", "2800"}});
        // An empty reference and a false `maker` are both wanted cases: the catalogue then shows
        // products with and without a reference, and with and without a remote id.
        const struct
        {
            const char *name, *reference, *category;
            double price;
            const char *currency;
            bool maker;
        } articles[] = {
            {"Câble rigide U-1000 R2V 3G2,5", "CR-3G25", "Électricité", 1.85, "USD", true},
            {"Câble souple H07RN-F 3G1,5", "CS-3G15", "Électricité", 1.2, "USD", true},
            {"Disjoncteur différentiel 40 A 30 mA", "DD-40-30", "Électricité", 48, "EUR", true},
            {"Disjoncteur divisionnaire 16 A", "DJ-16", "Électricité", 7.5, "EUR", true},
            {"Coffret 2 rangées 26 modules", "CF-226", "Électricité", 62, "USD", true},
            {"Prise 2P+T encastrée", "PR-2PT", "Électricité", 3.9, "USD", false},
            {"Interrupteur va-et-vient", "", "Électricité", 4.2, "USD", false},
            {"Caméra dôme IP 4 Mpx", "CAM-D4", "Vidéosurveillance", 85, "USD", true},
            {"Enregistreur NVR 8 voies", "NVR-8", "Vidéosurveillance", 160, "USD", true},
            {"Panneau solaire 450 Wc", "PV-450", "Énergie solaire", 138, "USD", true},
            {"Onduleur hybride 5 kVA", "OH-5K", "Énergie solaire", 690, "USD", true},
            {"Batterie lithium 100 Ah", "BL-100", "Énergie solaire", 520, "USD", true},
            {"Main-d'œuvre technicien (jour)", "", "Services", 35, "USD", false},
        };
        // Goes up only for articles whose `maker` is true, since the increment sits in the branch
        // taken for them. The numbers stay without gaps: the box is ZK-5, the next two articles
        // get none, and the dome camera is ZK-6.
        int made = 0;
        for (const auto &article : articles) {
            storedProduct(
                article.name, article.reference, article.category, article.price, article.currency,
                article.maker ? std::optional(QStringLiteral("ZK-%1").arg(++made)) : std::nullopt);
        }
        for (const char *name : {"Hôtel Les Volcans", "Jean-Baptiste Mukendi", "Clinique Saint-Luc",
                                 "Awa Traoré", "Paroisse Sainte-Anne"}) {
            Client client {{}, name, "+243 81 234 56 78", "", "Goma"};
            AppDb::instance().saveClient(client);
        }
        // One object serves all five quotes, so whatever `add` does not set carries over from one
        // call to the next.
        Quote quote;
        quote.date = Clock::now();
        // Clearing the id makes each save a new quote instead of an update of the one before; the
        // save fills the id in again, which is what gets returned. The phone follows the client,
        // so the draft without a client has neither.
        const auto add = [&](const QString &number, const QString &client, const QString &subject,
                             QuoteStatus status, const QString &currency, QList<QuoteItem> items) {
            quote.id.reset();
            quote.number = number;
            quote.clientName = client;
            quote.clientPhone = client.isEmpty() ? QString() : "+243 81 234 56 78";
            quote.subject = subject;
            quote.status = status;
            quote.currency = currency;
            quote.items = std::move(items);
            quote.taxPercent = 16;
            AppDb::instance().saveQuote(quote);
            return *quote.id;
        };
        add("DEV-2026-0001", "Paroisse Sainte-Anne", "Éclairage de la nef", QuoteStatus::accepted,
            "USD", {line("Projecteur LED 100 W", 12, 64)});
        add("DEV-2026-0002", "Clinique Saint-Luc", "Vidéosurveillance du parking",
            QuoteStatus::sent, "USD",
            {line("Caméra dôme IP 4 Mpx", 6, 85), line("Enregistreur NVR 8 voies", 1, 160)});
        add("DEV-2026-0003", "", "", QuoteStatus::draft, "CDF", {line("Dépannage", 1, 150000)});
        // The catalogue price of this panel is 138 USD; at 0.92 that is 126.96, rounded here to
        // 127 EUR.
        add("DEV-2026-0004", "Awa Traoré", "Kit solaire maison", QuoteStatus::refused, "EUR",
            {line("Panneau solaire 450 Wc", 4, 127)});
        // Set between the fourth and the fifth call, so only the last quote carries labour, a
        // contingency, a discount and notes. Moving these lines up would give them to the earlier
        // quotes as well.
        quote.laborValue = 15;
        quote.contingencyMode = AmountMode::amount;
        quote.contingencyValue = 120;
        quote.discountValue = 5;
        quote.notes
            = "Délai : trois semaines après acompte. Garantie un an pièces et main-d'œuvre.";
        // The two circuit breakers are priced in EUR in the catalogue and appear here in USD at
        // the stored rate: 48 / 0.92 = 52.17 and 7.5 / 0.92 = 8.15. Seven lines, two with a unit
        // of their own, make the sheet long enough to be worth scrolling.
        QList<QuoteItem> items {line("Câble rigide U-1000 R2V 3G2,5 (CR-3G25)", 250, 1.85, "m"),
                                line("Disjoncteur différentiel 40 A 30 mA (DD-40-30)", 2, 52.17),
                                line("Disjoncteur divisionnaire 16 A (DJ-16)", 8, 8.15),
                                line("Coffret 2 rangées 26 modules (CF-226)", 1, 62),
                                line("Prise 2P+T encastrée (PR-2PT)", 24, 3.9),
                                line("Interrupteur va-et-vient", 10, 4.2),
                                line("Gaine ICTA 20 mm", 3, 24.5, "rouleau")};
        // Only the first five of the seven lines are given a remote id, ZK-1 to ZK-5; the other
        // two stay as line() made them.
        for (int i = 0; i < 5; ++i)
            items[i].productRemoteId = QStringLiteral("ZK-%1").arg(i + 1);
        return add("DEV-2026-0005", "Hôtel Les Volcans", "Rénovation électrique de l'aile B",
                   QuoteStatus::draft, "USD", items);
    }

    // Null when no item has the focus, which can happen for a moment while pages and lines come
    // and go; callers that may run then test for it.
    QQuickItem *focused() const { return m_app->window().activeFocusItem(); }

    // Makes the store refuse to store a new quote, as a full disk would.
    static void refuseNewQuotes(bool refuse)
    {
        // The trigger is temporary, so it belongs to this connection and is not part of the stored
        // schema. It fires on inserts into quotes only: a change to a quote already stored still
        // goes through. Call with true and false in turn, as creating the trigger twice, or
        // dropping one that is not there, is an error in SQL.
        AppDb::instance().execute(refuse ? "CREATE TEMP TRIGGER refuse BEFORE INSERT ON quotes "
                                           "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"
                                         : "DROP TRIGGER refuse");
    }

    // The line row that holds `field`, and which of its fields it is.
    static QString fieldName(QQuickItem *field)
    {
        // The focus often sits on an inner input with no name, so the search starts at the item
        // itself and climbs to the first one that has a name. A null field skips the loop and
        // gives an empty string.
        for (QQuickItem *up = field; up; up = up->parentItem()) {
            if (!up->objectName().isEmpty())
                return up->objectName();
        }
        return {};
    }

private slots:
    // QTest calls this after each row of each test, failed ones included. The window goes first,
    // so nothing on screen is still running when the clock is let go.
    void cleanup()
    {
        m_app.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // The two widths lie on either side of the switch: 700 is the first wide one. Moving the
    // breakpoint in the QML means moving both rows.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("699") << 699 << false;
        QTest::newRow("700") << 700 << true;
    }

    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        start({width, 800});
        if (!openTwoLineQuote())
            return;
        QQuickItem *sheet = m_sheet;
        // The rows of the list are created some time after the page shows, so their number is
        // waited for before any of them is taken with first().
        QTRY_COMPARE(shown(sheet, "designation").size(), 2);
        QCOMPARE(m_app->findAs<QQuickItem>("tableHeader")->isVisible(), wide);
        const QQuickItem *designation = shown(sheet, "designation").first();
        const QQuickItem *quantity = shown(sheet, "quantity").first();
        // Positions are compared in scene coordinates because the two fields need not share a
        // parent, which makes their own y values incomparable.
        const qreal designationTop = designation->mapToScene({0, 0}).y();
        const qreal quantityTop = quantity->mapToScene({0, 0}).y();
        // Wide: one row; narrow: the numbers on a row under the designation.
        QCOMPARE(qAbs(designationTop - quantityTop) < 12, wide);
        // One pixel of slack allows for rounding. With a designation at 100 that is 40 high, a
        // quantity at 140 passes as being below it, while one at 139 does not. Comparing with
        // !wide makes the check bite in both rows of data.
        QCOMPARE(quantityTop > designationTop + designation->height() - 1, !wide);
    }

    // Narrow, with no column header above them, the quantity, unit and
    // price of a filled line (no hint shows) keep a label each, clear of
    // the designation above them.
    void narrowLineFieldsKeepTheirLabels()
    {
        // Well under the 700 at which the table layout begins.
        start({560, 800});
        if (!openTwoLineQuote())
            return;
        QTRY_COMPARE(shown(m_sheet, "quantity").size(), 2);
        const QQuickItem *designation = shown(m_sheet, "designation").first();
        const qreal designationBottom = designation->mapToScene({0, designation->height()}).y();
        // Only the first line is examined. The caption is searched inside the field itself, so a
        // label belonging to a neighbour cannot stand in for a missing one, and the failure
        // message names the field.
        for (const auto &[name, label] :
             {std::pair {"quantity", "Qté"}, std::pair {"unit", "Unité"},
              std::pair {"price", "P.U."}}) {
            QQuickItem *field = shown(m_sheet, name).first();
            const QList<QQuickItem *> captions = shown(field, "caption");
            QVERIFY2(captions.size() == 1, name);
            QCOMPARE(captions.first()->property("text").toString(), label);
            QVERIFY(captions.first()->mapToScene({0, 0}).y() >= designationBottom);
        }
    }

    // Enter in a price goes to the designation of the line below, and makes that line first when
    // there is none. Both cases are tried, the first line before the last, so the count of 2 is
    // checked before anything may be added.
    void enterInTheLastPriceAddsAFocusedLine()
    {
        start({1000, 800});
        if (!openTwoLineQuote())
            return;
        QQuickItem *sheet = m_sheet;
        QuoteEditController *controller = editorController();
        QTRY_COMPARE(shown(sheet, "price").size(), 2);

        shown(sheet, "price").first()->forceActiveFocus();
        m_app->press(Qt::Key_Return);
        QCOMPARE(controller->lines()->rowCount(), 2); // not the last line: nothing added
        QCOMPARE(fieldName(focused()), "designation");

        shown(sheet, "price").last()->forceActiveFocus();
        // Selecting all first makes the typing replace the stored 1.5 instead of adding to it. The
        // comma is the decimal sign: "2,5" must reach the quote as 2.5.
        m_app->press(Qt::Key_A, Qt::ControlModifier);
        m_app->type("2,5");
        m_app->press(Qt::Key_Return);
        QCOMPARE(controller->lines()->rowCount(), 3);
        QCOMPARE(controller->quote().items[1].unitPrice, 2.5);
        QTRY_COMPARE(shown(sheet, "designation").size(), 3);
        // The designations of the two older lines would satisfy this as well, so the next check
        // ties the focus to the last one. That check accepts the field itself or an input inside
        // it.
        QTRY_COMPARE(focused() && fieldName(focused()) == "designation", true);
        QTRY_VERIFY(shown(sheet, "designation").last()->hasActiveFocus()
                    || shown(sheet, "designation").last()->isAncestorOf(focused()));
        // Typed without touching the focus again, which proves that the new line takes keys at
        // once; index 2 is the third line.
        m_app->type("Tube");
        QCOMPARE(controller->quote().items[2].designation, "Tube");
    }

    // A price that cannot be read is outlined on its line, whose amount cell
    // says why, and the total shows no figure until it is mended.
    void anUnreadablePriceIsMarkedOnItsLine()
    {
        start({1000, 800});
        if (!openTwoLineQuote())
            return;
        QTRY_COMPARE(shown(m_sheet, "price").size(), 2);
        QQuickItem *price = shown(m_sheet, "price").last();
        price->forceActiveFocus();
        m_app->press(Qt::Key_A, Qt::ControlModifier);
        // The trailing letter is what makes the price unreadable, and the price must not count as
        // zero: the total shows a dash instead of a figure that leaves the line out.
        m_app->type("2,5 e");
        QVERIFY(price->property("error").toBool());
        QCOMPARE(shown(m_sheet, "amount").last()->property("text").toString(), "Nombre illisible");
        QCOMPARE(m_app->find("total")->property("amount").toString(), "—");

        // Two deletions take away the letter and the space, leaving "2,5", which reads again. Only
        // the currency at the end of the total is then checked, not the figure.
        m_app->press(Qt::Key_Backspace);
        m_app->press(Qt::Key_Backspace);
        QVERIFY(!price->property("error").toBool());
        QVERIFY(m_app->find("total")->property("amount").toString().endsWith(" USD"));
    }

    // Both products match "pr" and have different prices, 5 and 1, so taking the wrong entry shows
    // in the unit price. The quantity of 3 is already on the line and must outlive the choice.
    void choosingASuggestionFillsTheLine()
    {
        start({1000, 800});
        storedProduct("Prise", "P1", "Électricité", 5);
        storedProduct("Presse-étoupe", "PE", "Électricité", 1);
        const Quote quote = storedQuote("DEV-2026-0001", {line("Prise (P1)", 3, 5)});
        openEditor(quote.id);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(shown(m_sheet, "designation").size(), 1);
        QQuickItem *designation = shown(m_sheet, "designation").first();
        designation->forceActiveFocus();
        m_app->press(Qt::Key_A, Qt::ControlModifier);
        m_app->type("pr");
        QTRY_VERIFY(m_app->find("suggestions"));
        // Nothing is selected when the list opens: the first Down lands on "Presse-étoupe", the
        // second on "Prise". Return then writes the name with its reference in brackets and moves
        // on to the quantity.
        m_app->press(Qt::Key_Down); // "Presse-étoupe" comes first
        m_app->press(Qt::Key_Down);
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(!m_app->find("suggestions"));
        // The same text as before the typing: the field shows it again.
        QCOMPARE(designation->property("text").toString(), "Prise (P1)");
        QCOMPARE(fieldName(focused()), "quantity");
        QCOMPARE(focused()->property("text").toString(), "3");
        QCOMPARE(editorController()->quote().items[0].unitPrice, 5.0);
    }

    // Six steps from the first designation cover the rest of line one and run into line two as far
    // as its unit. The amount is no stop on the way.
    void tabWalksTheLineFieldsInOrder()
    {
        start({1000, 800});
        if (!openTwoLineQuote())
            return;
        QQuickItem *sheet = m_sheet;
        QTRY_COMPARE(shown(sheet, "designation").size(), 2);
        shown(sheet, "designation").first()->forceActiveFocus();
        QStringList order;
        for (int i = 0; i < 6; ++i) {
            m_app->press(Qt::Key_Tab);
            order << fieldName(focused());
        }
        QCOMPARE(order,
                 QStringList({"quantity", "unit", "price", "designation", "quantity", "unit"}));
        // The names alone do not tell the lines apart, so the item is compared too. Three steps
        // back from the second unit pass quantity and designation and end on the first line's
        // price, which shows that going back also crosses lines.
        QVERIFY(shown(sheet, "unit").last()->hasActiveFocus());
        // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
        m_app->press(Qt::Key_Backtab, Qt::ShiftModifier);
        m_app->press(Qt::Key_Backtab, Qt::ShiftModifier);
        m_app->press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(shown(sheet, "price").first()->hasActiveFocus());
    }

    // However the person goes back, the editor stores what was typed
    // quietly before it leaves; a quote the store refuses keeps the editor
    // open with what was typed, until the store takes it.
    void leavingStoresQuietly_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("refused");
        // Kept as int because the columns are declared as int, and QTest expects the type streamed
        // in to be that of the column.
        const int escape = Qt::Key_Escape, left = Qt::Key_Left, alt = Qt::AltModifier;
        QTest::newRow("Escape") << escape << 0 << true << false;
        QTest::newRow("Alt+Left") << left << alt << true << false;
        // The shell's own back key, the focus being outside the editor: the
        // shell asks the editor to leave rather than popping it.
        QTest::newRow("Alt+Left, focus outside") << left << alt << false << false;
        QTest::newRow("Escape, refused") << escape << 0 << true << true;
        QTest::newRow("Alt+Left, focus outside, refused") << left << alt << false << true;
    }

    void leavingStoresQuietly()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Within this test the name hides the member function focused().
        QFETCH(bool, focused);
        QFETCH(bool, refused);
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        m_app->findAs<QQuickItem>("subject")->forceActiveFocus();
        m_app->type("Toiture");
        // Set only after the typing, so that the refusal meets the save made on leaving.
        if (refused)
            refuseNewQuotes(true);
        // A focus target under the window's content item and outside the page. It is a local
        // object, destroyed when the test function returns and so before cleanup deletes the
        // window; it then detaches itself from its parent.
        QQuickItem outside(m_app->window().contentItem());
        if (!focused)
            outside.forceActiveFocus();
        m_app->press(key, Qt::KeyboardModifiers(modifiers));
        if (refused) {
            // A fixed wait, because the editor is there from the start: a retrying check would
            // succeed at once and miss a page that leaves a little later.
            QTest::qWait(300);
            QVERIFY(m_app->find("sheet"));
            QCOMPARE(editorController()->subject(), "Toiture");
            QVERIFY(editorController()->isDirty());
            // The same key is pressed again once the store accepts, with no further typing, so the
            // subject stored in the end is the one the refused attempt kept.
            refuseNewQuotes(false);
            m_app->press(key, Qt::KeyboardModifiers(modifiers));
        }
        QTRY_VERIFY(!m_app->find("sheet"));
        const QList<QuoteWithTotal> quotes = AppDb::instance().quotes();
        // Exactly one quote, also in the refused rows: the failed attempt left nothing behind and
        // the second did not store twice. The empty toast is the quiet part; controlSSaves expects
        // a message where this expects none.
        QCOMPARE(quotes.size(), 1);
        QCOMPARE(quotes[0].first.subject, "Toiture");
        QVERIFY(m_app->find("toast")->property("text").toString().isEmpty());
    }

    // Escape closes a drop-down or the menu open over the editor, not the
    // editor under it.
    void escapeClosesWhatIsOpenOverTheEditor_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("status drop-down") << "status";
        QTest::newRow("menu") << "menu";
    }

    void escapeClosesWhatIsOpenOverTheEditor()
    {
        QFETCH(QString, opened);
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        // The menu is opened by its own method, the drop-down by focus and Space as a person
        // would. Both end up in `popup`, so the rest is the same for the two rows.
        QObject *popup = nullptr;
        if (opened == "menu") {
            popup = m_app->find("menu");
            QMetaObject::invokeMethod(popup, "open");
        } else {
            auto *combo = qobject_cast<QQuickItem *>(findDescendant(m_app->find(opened), "combo"));
            combo->forceActiveFocus();
            m_app->press(Qt::Key_Space);
            popup = combo->property("popup").value<QObject *>();
        }
        // `opened` turns true only when the entrance has finished, and `visible` turns false only
        // when the exit has. Waiting on both keeps Escape from arriving in the middle of a
        // transition.
        QTRY_VERIFY(popup->property("opened").toBool());
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Leaves time for an editor that had also taken the key to go away; only then does finding
        // it mean something. The second Escape, with nothing open above, must reach the editor.
        QTest::qWait(200);
        QVERIFY(m_app->find("sheet"));
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find("sheet"));
    }

    // Closing the window leaves the editor the usual way: nothing typed is
    // lost. When the store refuses the quote, the first close keeps the
    // window open on the editor.
    void closingTheWindowStoresTheQuote_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused") << true;
    }

    void closingTheWindowStoresTheQuote()
    {
        QFETCH(bool, refused);
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        m_app->findAs<QQuickItem>("subject")->forceActiveFocus();
        m_app->type("Toiture");
        if (refused)
            refuseNewQuotes(true);
        m_app->window().close();
        // Read straight after close(), without a retry: the answer of the store decides within the
        // call whether the window stays.
        QCOMPARE(m_app->window().isVisible(), refused);
        QTRY_COMPARE(bool(m_app->find("sheet")), refused);
        QCOMPARE(AppDb::instance().quotes().size(), refused ? 0 : 1);
        if (refused) {
            // The store still refuses here, yet the second close goes through: the person has been
            // held back once and is not locked in.
            m_app->window().close();
            QVERIFY(!m_app->window().isVisible());
        }
    }

    // The status drop-down shows the status chosen, also when the same one is
    // chosen again.
    void statusShowsTheChoice()
    {
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        auto *combo = qobject_cast<QQuickItem *>(findDescendant(m_app->find("status"), "combo"));
        QVERIFY(combo);
        QCOMPARE(combo->property("displayText").toString(), "Brouillon");
        // The first round moves from "Brouillon" to "Envoyé" with Down. The second opens the list
        // and accepts the entry it stands on, so the status does not change and the text shown
        // must hold all the same.
        for (int round = 0; round < 2; ++round) {
            combo->forceActiveFocus();
            m_app->press(Qt::Key_Space);
            QTRY_VERIFY(combo->property("popup").value<QObject *>()->property("opened").toBool());
            if (round == 0)
                m_app->press(Qt::Key_Down);
            m_app->press(Qt::Key_Return);
            QTRY_VERIFY(!combo->property("popup").value<QObject *>()->property("visible").toBool());
            QCOMPARE(combo->property("displayText").toString(), "Envoyé");
            QCOMPARE(editorController()->quote().status, QuoteStatus::sent);
        }
    }

    // A copy made from the list's actions sheet opens in the editor and shows
    // in the list once the editor is left.
    void duplicatingFromTheList()
    {
        start({1000, 800});
        const Quote source = storedQuote("DEV-2025-0042", {line("Prise", 2, 5)}, "Jean");
        QuotesController *list = nullptr;
        // The macro evaluates its expression again until it is true, so the search is repeated
        // while the list loads, and the pointer found stays in `list`.
        QTRY_VERIFY((list = m_app->root()->findChild<QuotesController *>()));
        // The quote was written straight to the store, so the list is told to read it. rowHeld
        // then stands for a long press on the first row.
        list->reload();
        list->rowHeld(0);
        QObject *duplicate = nullptr;
        QTRY_VERIFY((duplicate = findByText(m_app->root(), "Dupliquer")));
        QMetaObject::invokeMethod(duplicate, "clicked");
        QTRY_VERIFY(m_app->find("sheet"));
        // The editor was opened by the list and not by openEditor, so m_sheet has to be set here.
        m_sheet = m_app->findAs<QQuickItem>("sheet");
        QuoteEditController *controller = editorController();
        QTRY_VERIFY(controller && controller->isLoaded());
        // The source belongs to 2025 and the clock stands in 2026, so the copy opens a new yearly
        // series at 0001 instead of following 0042.
        QCOMPARE(controller->number(), "DEV-2026-0001");
        QCOMPARE(controller->quote().items, source.items);
        QCOMPARE(controller->clientText(), "Jean");
        // The focus comes back to the editor once the sheet has gone.
        QTRY_VERIFY(m_sheet->parentItem() && focused()
                    && focused() != m_app->window().contentItem());
        m_app->press(Qt::Key_Escape);
        // Nothing here reloads the list: it has to notice the new quote by itself when the editor
        // is left. The copy comes first, ahead of its source.
        QTRY_COMPARE(list->quotes()->rowCount(), 2);
        QCOMPARE(list->quotes()->quoteAt(0).number, "DEV-2026-0001");
    }

    // A right click on a row offers the actions, as a long press does; it
    // does not open the quote as well.
    void rightClickOnARowOffersTheActions()
    {
        start({1000, 800});
        storedQuote("DEV-2025-0042", {line("Prise", 2, 5)}, "Jean");
        QuotesController *list = nullptr;
        QTRY_VERIFY((list = m_app->root()->findChild<QuotesController *>()));
        list->reload();
        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = qobject_cast<QQuickItem *>(findByText(m_app->root(), "Jean"))));
        // A real mouse event at the centre of the client's name, so whatever lies over the row has
        // to let the right button through.
        QTest::mouseClick(&m_app->window(), Qt::RightButton, {}, centreOf(title));
        QTRY_VERIFY(findByText(m_app->root(), "Dupliquer"));
        QTest::qWait(200);
        QVERIFY(!m_app->find("sheet"));
    }

    // The sheets of the quote screens draw an icon for every entry that names
    // one, and each kind of document has its own.
    void sheetEntriesShowTheirIcons()
    {
        start({1000, 800});
        storedQuote("DEV-2025-0042", {line("Prise", 2, 5)}, "Jean");
        // A set, so equal icons fall together: its size matches the number of icons only if each
        // differs. An empty text in it would mean an entry whose icon draws nothing.
        const auto glyphs = [this] {
            QSet<QString> found;
            for (QQuickItem *icon : shown(m_app->root(), "optionIcon"))
                found << icon->property("text").toString();
            return found;
        };
        QuotesController *list = nullptr;
        QTRY_VERIFY((list = m_app->root()->findChild<QuotesController *>()));
        list->reload();
        list->rowHeld(0);
        QTRY_COMPARE(shown(m_app->root(), "optionIcon").size(), 2);
        QCOMPARE(glyphs().size(), 2);
        QVERIFY(!glyphs().contains(QString()));
        // The actions sheet has to be gone before the next one opens, or its two icons would be
        // counted among the four expected below.
        for (QObject *popup : m_app->openPopups())
            QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(m_app->openPopups().isEmpty());

        openEditor();
        if (QTest::currentTestFailed())
            return;
        QMetaObject::invokeMethod(editorController(), "previewClicked");
        QTRY_COMPARE(shown(m_app->root(), "optionIcon").size(), 4);
        QCOMPARE(glyphs().size(), 4);
        QVERIFY(!glyphs().contains(QString()));
    }

    // The list shows its first page, and the view reads the next ones by
    // itself as the person scrolls down to them.
    void theQuoteListReadsMoreAsItScrolls()
    {
        start({1000, 800});
        storedQuotes(250);
        QuotesController *list = nullptr;
        QTRY_VERIFY((list = m_app->root()->findChild<QuotesController *>()));
        list->reload();
        QQuickItem *view = m_app->findAs<QQuickItem>("quoteList");
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        // A page holds 100 quotes, so 250 make two full pages and one of 50: the count goes 100,
        // 200, 250. Each jump to the end must bring exactly one page.
        QCOMPARE(view->property("count").toInt(), 100);
        for (int shown : {200, 250}) {
            QMetaObject::invokeMethod(view, "positionViewAtEnd");
            QTRY_COMPARE(view->property("count").toInt(), shown);
        }
        // The oldest number comes last, so the list runs from the newest down, and with all 250
        // read the model has nothing more to give.
        QCOMPARE(list->quotes()->quoteAt(249).number, "DEV-2026-0001");
        QVERIFY(!list->quotes()->canFetchMore({}));
    }

    // The sheets and dialog hand their answers back to the editor intact.
    void pickersAnswerTheEditor()
    {
        // One product has a reference and the other has none, and the client has a phone, since
        // these decide the texts that come back to the editor.
        start({1000, 800});
        storedProduct("Prise", "P1", "Électricité", 5);
        storedProduct("Câble", "", "Électricité", 2);
        Client client {{}, "Awa Traoré", "0700", "", ""};
        AppDb::instance().saveClient(client);
        openEditor();
        if (QTest::currentTestFailed())
            return;
        QuoteEditController *controller = editorController();

        QMetaObject::invokeMethod(controller->body(), "clientClicked");
        QTRY_VERIFY(m_app->find("clients"));
        QTRY_COMPARE(m_app->find("clients")->property("count").toInt(), 1);
        // The keys go to whatever has the focus, so the search field must have it first; Down and
        // Return pressed there pick from the list.
        QTRY_VERIFY(m_app->find("clientSearch")->property("activeFocus").toBool());
        m_app->press(Qt::Key_Down);
        m_app->press(Qt::Key_Return);
        QTRY_COMPARE(controller->clientText(), "Awa Traoré · 0700");

        QMetaObject::invokeMethod(controller->body(), "catalogClicked");
        QTRY_VERIFY(m_app->find("products"));
        QTRY_COMPARE(m_app->find("products")->property("count").toInt(), 2);
        QCOMPARE(m_app->find("addProducts")->property("enabled"), false);
        // The model is reached through its class name and meta-object, which needs no header of
        // its own here. Row 1 is ticked before row 0, and the two lines are then expected as
        // "Prise", "Câble".
        for (QObject *object : descendants(m_app->root())) {
            if (object->inherits("velmor::ProductPickerModel")) {
                QMetaObject::invokeMethod(object, "toggle", Q_ARG(int, 1));
                QMetaObject::invokeMethod(object, "toggle", Q_ARG(int, 0));
            }
        }
        QCOMPARE(m_app->find("addProducts")->property("enabled"), true);
        QMetaObject::invokeMethod(m_app->find("addProducts"), "clicked");
        QTRY_COMPARE(controller->lines()->rowCount(), 2);
        // The reference is added in brackets only when there is one, so "Câble" stays bare.
        QCOMPARE(controller->quote().items[0].designation, "Prise (P1)");
        QCOMPARE(controller->quote().items[1].designation, "Câble");

        QMetaObject::invokeMethod(controller->body(), "otherCurrencyClicked");
        QTRY_VERIFY(m_app->find("code"));
        QTRY_VERIFY(m_app->find("code")->property("activeFocus").toBool());
        // Lower case with a trailing space on purpose: the code must come back trimmed and in
        // capitals.
        m_app->type("fcfa ");
        m_app->press(Qt::Key_Return);
        QTRY_COMPARE(controller->currency(), "FCFA");
    }

    // Pictures of the screens for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        start({1280, 900});
        const qint64 id = sampleData();
        // A picture that cannot be written marks the test as failed but only leaves this lambda,
        // so the remaining pictures are still tried.
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions and images
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        const auto closePopups = [&] {
            for (QObject *popup : m_app->openPopups())
                QMetaObject::invokeMethod(popup, "close");
            QTest::qWait(300);
        };
        auto *home = m_app->find("home");
        // The sample data was written after the window came up. Going to another page and back
        // precedes the picture of the list, and no reload is called.
        QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, 1));
        QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, 0));
        shoot("quote-list");
        auto *list = m_app->root()->findChild<QuotesController *>();
        list->rowHeld(0);
        shoot("quote-actions");
        closePopups();

        openEditor(id);
        if (QTest::currentTestFailed())
            return;
        shoot("quote-wide");
        QMetaObject::invokeMethod(m_sheet, "positionViewAtEnd");
        shoot("quote-wide-totals");
        QMetaObject::invokeMethod(editorController(), "previewClicked");
        shoot("document-kinds");
        closePopups();
        QMetaObject::invokeMethod(m_app->find("menu"), "open");
        shoot("quote-menu");
        closePopups();
        QMetaObject::invokeMethod(m_sheet, "positionViewAtBeginning");
        m_app->window().resize(560, 1000);
        QTest::qWait(100);
        // Repeated after the resize, because the lines are laid out anew at the narrow width and
        // the earlier position may no longer be the top.
        QMetaObject::invokeMethod(m_sheet, "positionViewAtBeginning");
        shoot("quote-narrow");
        m_sheet->setProperty("contentY", 720);
        shoot("quote-narrow-totals");
        // Appending " e" makes the first price unreadable for one picture, and the two deletions
        // further down restore it. Focusing a field can scroll the list, hence the return to the
        // top before the picture.
        shown(m_sheet, "price").first()->forceActiveFocus();
        m_app->type(" e");
        QMetaObject::invokeMethod(m_sheet, "positionViewAtBeginning");
        shoot("quote-narrow-unreadable");
        m_app->press(Qt::Key_Backspace);
        m_app->press(Qt::Key_Backspace);
        m_app->window().resize(1280, 900);
        QTest::qWait(100);

        m_app->ui()->open("ProductPickerSheet", {});
        QTRY_VERIFY(m_app->find("products"));
        // More than two rows are needed because row 2 is ticked below.
        QTRY_VERIFY(m_app->find("products")->property("count").toInt() > 2);
        for (QObject *object : descendants(m_app->root())) {
            if (object->inherits("velmor::ProductPickerModel")) {
                QMetaObject::invokeMethod(object, "toggle", Q_ARG(int, 2));
                QMetaObject::invokeMethod(object, "toggle", Q_ARG(int, 0));
            }
        }
        shoot("product-picker");
        closePopups();

        // This sheet is handed its clients as an argument, so a list read from the store is passed
        // along when opening it.
        QVariantMap clients {{"clients", QVariant::fromValue(AppDb::instance().clients())}};
        m_app->ui()->open("ClientPickerSheet", clients);
        QTRY_VERIFY(m_app->find("clients"));
        shoot("client-picker");
        QMetaObject::invokeMethod(m_app->find("newClient"), "clicked");
        shoot("client-picker-new");
    }

    void menuEntries()
    {
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        QObject *menu = m_app->find("menu");
        QStringList entries;
        // The menu is asked for its entries without being opened. The whole list is compared, so
        // adding, renaming or moving an entry means changing the expected texts too.
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, i));
            entries << entry->property("text").toString();
        }
        QCOMPARE(entries,
                 (QStringList {"Signature du client", "Commander chez ZELMAQ", "Autre devise…",
                               "Facturer…", "Créer un chantier"}));
    }

    // Saving by hand stores a new quote even with nothing typed, and says so in the toast, unlike
    // the save made on leaving.
    void controlSSaves()
    {
        start({1000, 800});
        openEditor();
        if (QTest::currentTestFailed())
            return;
        m_app->press(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(m_app->find("toast")->property("text").toString(), "Devis enregistré.");
        QCOMPARE(AppDb::instance().quotes().size(), 1);
    }
};

// The class is declared in a source file, so the moc output is included below it; without that,
// the meta-object through which QTest finds the slots would not be defined. A slot whose name ends
// in _data feeds the test of the same name.
VELMOR_TEST_MAIN(TestQuoteViews)
#include "test_quote_views.moc"
