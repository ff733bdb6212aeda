/*
 * Checks how typed text becomes the numbers of a quote and how these come back as amounts. Text
 * goes in through the lines model or the setters of QuoteTotals, and the tests compare the typed
 * field, the number in quote() and the formatted amount, which may differ in form but not in
 * value. Saving is checked by leaving the editor and reading the quote back from the store. A
 * change of currency is awaited, and its question is answered from a queue in m_ui filled
 * beforehand. Rates are units for one USD and come from the settings.
 */
#include "await.h"
#include "db.h"
#include "format.h"
#include "quote_editor_fixture.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

// The numbers of a quote in the editor: quantities, prices and amounts as
// they are typed (or refused), the totals under the lines, and a change
// of currency with its conversion.
class TestQuoteTotals : public QuoteEditorTestCase
{
    Q_OBJECT

private slots:
    // Typed numbers.

    void typedNumbersAreReadLeniently_data()
    {
        // The first two columns are the text as typed, the next two the numbers it must be read
        // as, and the last the amount of the line.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QString>("amount");
        QTest::newRow("comma") << "2,5"
                               << "10" << 2.5 << 10.0 << "25,00 USD";
        // Blanks inside a number are ignored, so "1 2" is 12 and not an error: 12 × 1000,5 = 12
        // 006,00.
        QTest::newRow("inner blanks") << "1 2"
                                      << " 1 000,5 " << 12.0 << 1000.5 << "12 006,00 USD";
        // A point is accepted as the decimal sign too. 0,5 × 3,25 = 1,625, which is shown rounded
        // up to 1,63.
        QTest::newRow("point") << "0.5"
                               << "3.25" << 0.5 << 3.25 << "1,63 USD";
        // When both signs occur, the last one is the decimal sign and the other groups thousands.
        // This row and the next use the same number, 1234,5, written both ways.
        QTest::newRow("points group thousands") << "1"
                                                << "1.234,50" << 1.0 << 1234.5 << "1 234,50 USD";
        QTest::newRow("commas group thousands") << "2"
                                                << "1,234.50" << 2.0 << 1234.5 << "2 469,00 USD";
        // The escape takes exactly four hex digits, so the three zeros after it are ordinary
        // digits and the text reads as 1000.
        QTest::newRow("no-break spaces") << QStringLiteral("1\u00A0000") << QStringLiteral("0,5")
                                         << 1000.0 << 0.5 << "500,00 USD";
        // A blank field counts as 0 and is not an error, unlike text that cannot be read.
        QTest::newRow("blank") << ""
                               << "" << 0.0 << 0.0 << "0,00 USD";
    }

    // Three kinds of field are compared: the designation keeps its outer blanks, the unit loses
    // them, and the quantity field gives back the text as typed rather than the number made from
    // it.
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
        // With a single line in the quote, the materials must equal the amount of that line.
        QCOMPARE(controller->totals()->materials(), amount);
    }

    // A number that cannot be read is marked where it was typed, no total is
    // made of the value behind it, and nothing is stored or converted until
    // it is mended.
    void unreadableNumbersAreRefusedOutLoud_data()
    {
        // The first column names the field to spoil, and also picks the branch of the helper that
        // types into it.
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

    // Each row spoils one field, checks that saving, leaving and converting are all held back,
    // then mends the field and checks that leaving works again. The rate is set so that the
    // conversion cannot fail merely for want of one.
    void unreadableNumbersAreRefusedOutLoud()
    {
        QFETCH(QString, where);
        QFETCH(QString, mended);
        QFETCH(QString, message);
        Settings::instance().set("rate_EUR", "0,8");
        // The lines make 2 × 5 = 10 and 10 × 1,5 = 15, so the materials are 25,00 USD once the
        // field is mended. The mended quantity and price are the ones given here.
        auto controller = editorOn({line("Prise", 2, 5), line("Câble", 10, 1.5)});
        QuoteTotals *totals = controller->totals();
        // Types into the field under test, first the bad text and then the good one, so that both
        // take the same path.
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
        // For labour and tax this reads the price error of the line, which must stay empty: the
        // fault is shown only where it was typed.
        const QString lineError = field(*controller, 1,
                                        where == "quantity" ? QuoteLinesModel::QuantityErrorRole
                                                            : QuoteLinesModel::PriceErrorRole);
        const bool onTheLine = where == "quantity" || where == "price";
        QCOMPARE(lineError, onTheLine ? "Nombre illisible" : "");
        // The dash replaces the amount of the spoiled line alone. A fault in labour or tax leaves
        // the line at 10 × 1,5 = 15,00 USD.
        QCOMPARE(field(*controller, 1, QuoteLinesModel::AmountRole), onTheLine ? "—" : "15,00 USD");
        QCOMPARE(totals->laborError(), where == "labor" ? "Nombre illisible" : "");
        QCOMPARE(totals->taxError(), where == "tax" ? "Nombre illisible" : "");
        // The materials are hidden even when only labour or tax is unreadable, although they do
        // not depend on either.
        QCOMPARE(totals->materials(), "—");
        QCOMPARE(totals->total(), "—");

        QSignalSpy closed(controller.get(), &QuoteEditController::closeRequested);
        controller->saveClicked();
        controller->leave();
        // One toast for saveClicked() and one for leave(): each attempt is refused separately,
        // with the same message.
        QCOMPARE(m_ui->toasts, QStringList({message, message}));
        QVERIFY(closed.isEmpty());
        // The store still has the quantity from before the bad text, which shows that neither
        // attempt wrote the quote.
        QCOMPARE(stored(*controller->quote().id).items.at(1).qty, 10.0);
        // Changing the currency is refused as well: the code stays USD and the price of the first
        // line, which is readable, is not converted.
        test::await(controller->changeCurrency("EUR"));
        QCOMPARE(controller->quote().currency, "USD");
        QCOMPARE(controller->quote().items.at(0).unitPrice, 5.0);

        mend(mended);
        QCOMPARE(totals->materials(), "25,00 USD");
        controller->leave();
        // The spy has been watching since before the refused attempts, so a count of 1 means that
        // only the last leave() asked to close.
        QCOMPARE(closed.size(), 1);
    }

    // Totals.

    void totalsLabels_data()
    {
        // The labels depend on whether there is a tax: HT and TTC appear only when the percentage
        // is not 0.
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
        // 16 % of 2 × 100 is 32,00 USD.
        QCOMPARE(totals->tax(), tax == "0" ? "0,00 USD" : "32,00 USD");
    }

    // Materials are 2 × 100 = 200 throughout. Labour is a percentage of the materials, contingency
    // one of materials and labour together, and the tax is taken after the discount. The steps
    // build on each other, so moving one changes the numbers after it.
    void totalsFollowTheTyping()
    {
        // Set before the editor is made, and expected in place of the default "TVA".
        Settings::instance().set("tax_label", "TPS");
        auto controller = editorOn({line("Prise", 2, 100)});
        QuoteTotals *totals = controller->totals();
        QCOMPARE(totals->taxLabel(), "TPS");
        QCOMPARE(totals->discount(), "0,00 USD");
        totals->setDiscountValue("5");
        // 5 % of 200, as there is no labour yet. With the labour added below, the discount grows
        // to 11.
        QCOMPARE(totals->discount(), "- 10,00 USD");
        totals->setLaborValue("10");
        QCOMPARE(totals->labor(), "20,00 USD");
        totals->setLaborMode(QuoteTotals::Amount);
        // Switching the mode keeps the typed text and only changes its meaning: 10 is now an
        // amount, not 10 % of 200. Switching back gives 20,00 USD again.
        QCOMPARE(totals->laborValue(), "10");
        QCOMPARE(totals->labor(), "10,00 USD");
        QVERIFY(controller->isDirty());
        totals->setLaborMode(QuoteTotals::Percent);
        QCOMPARE(totals->labor(), "20,00 USD");
        totals->setTaxPercent("16 %");
        QCOMPARE(totals->taxError(), QString());
        // 200 + 20 of labour = 220, less 5 % = 209, plus 16 % = 242,44. The percent sign typed
        // after the number is accepted.
        QCOMPARE(totals->total(), "242,44 USD");
        totals->setTaxPercent("");
        totals->setContingencyValue("2,5%");
        // 2,5 % of 200 + 20 = 5,50.
        QCOMPARE(totals->contingency(), "5,50 USD");
        totals->setContingencyValue("");
        QCOMPARE(totals->subtotal(), "220,00 USD");
        // Tax and contingency are blank again and count as 0, which leaves 220 less the discount
        // of 11.
        QCOMPARE(totals->total(), "209,00 USD");
        controller->leave();
        const Quote quote = stored(*controller->quote().id);
        // What is stored is the number typed and its mode, not the 20,00 USD worked out from them.
        QCOMPARE(quote.laborValue, 10.0);
        QCOMPARE(quote.laborMode, AmountMode::percent);
        QCOMPARE(quote.discountValue, 5.0);
    }

    // Currency.

    void changeCurrency_data()
    {
        // Rates and modes are packed into strings that the test takes apart. The last three
        // columns are the texts expected in the fields afterwards, where a value of 0 shows as a
        // blank field.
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
        // Choosing the currency already in use asks nothing and leaves the quote unchanged.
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
        // Price and contingency are amounts and are multiplied by 0,8: 10 gives 8 and 50 gives 40.
        // Labour is a percentage and stays 10.
        QTest::newRow("converted") << "EUR=0.8" << 10.0 << "percent:10"
                                   << "amount:50"
                                   << "EUR" << 1 << noToast << "8"
                                   << "10"
                                   << "40";
        // Refusing the conversion does not cancel the change: the quote is in EUR afterwards, with
        // the same numbers as before.
        QTest::newRow("refused") << "EUR=0.8" << 10.0 << "percent:10"
                                 << "percent:0"
                                 << "EUR" << 0 << noToast << "10"
                                 << "10"
                                 << "";
        // A labour amount is enough to ask the question even when the lines are worth nothing: 100
        // × 3 = 300.
        QTest::newRow("labour amount only") << "EUR=3" << 0.0 << "amount:100"
                                            << "percent:5"
                                            << "EUR" << 1 << noToast << ""
                                            << "300"
                                            << "5";
        // With no rate there is nothing to ask: the code changes, the amounts stay, and a toast
        // says so.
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

    // Builds a quote in the store from the row, opens it, changes its currency, then compares
    // question, toast, fields and numbers.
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

        // "EUR=0.8" becomes the setting rate_EUR with the value 0.8. An empty string gives no
        // parts, so no rate is set.
        for (const QString &rate : rates.split(';', Qt::SkipEmptyParts))
            Settings::instance().set("rate_" + rate.section('=', 0, 0), rate.section('=', 1));
        Quote quote = storedQuote("DEV-2026-0200", {line("Prise", 2, price)});
        // "no rate for the old code" starts from a currency without a rate.
        quote.currency
            = QTest::currentDataTag() == QByteArray("no rate for the old code") ? "GBP" : "USD";
        // "percent:10" is cut at the colon into the mode and the value.
        const auto [laborMode, laborValue]
            = std::pair(labor.section(':', 0, 0), labor.section(':', 1));
        quote.laborMode = modeOf(laborMode);
        quote.laborValue = laborValue.toDouble();
        quote.contingencyMode = modeOf(contingency.section(':', 0, 0));
        quote.contingencyValue = contingency.section(':', 1).toDouble();
        quote.discountMode = AmountMode::amount;
        quote.taxPercent = 16;
        // The quote was stored before its currency and modes were filled in, so it is saved again
        // for the editor to load the finished one.
        AppDb::instance().saveQuote(quote);

        auto controller = editor(quote.id);
        // Must be queued before the change, which takes it as soon as it asks. With -1 nothing is
        // queued, and the test checks that no question was asked.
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
        // The currency is the new one in every row, whether the amounts were converted, left alone
        // or refused.
        QCOMPARE(controller->currency(), code);
        QCOMPARE(controller->totals()->currency(), code);
        QCOMPARE(field(*controller, 0, QuoteLinesModel::PriceRole), priceField);
        // A blank price field reads as 0, so this holds for the rows without a price too.
        QCOMPARE(controller->quote().items[0].unitPrice, parseNum(priceField));
        QCOMPARE(controller->totals()->laborValue(), laborField);
        QCOMPARE(controller->totals()->contingencyValue(), contingencyField);
        QCOMPARE(controller->totals()->discountValue(), "");
        QCOMPARE(controller->totals()->taxPercent(), "16");
        // The change of code alone makes the quote dirty, even when no amount was converted.
        QCOMPARE(controller->isDirty(), code != quote.currency);
        QVERIFY(controller->lines()->text(0, QuoteLinesModel::AmountRole).endsWith(" " + code));
    }

    // At 3 EUR for one USD, 100 EUR is 33,333… USD. The value is rounded to four decimals in the
    // quote as well as in the field, so that both hold 33,3333, while the displayed amount has
    // two.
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

    // The list starts with 35 choices. A code entered by hand that is not among them is added at
    // the end, at index 35, and can then be chosen like the others.
    void currencyChoices()
    {
        auto controller = editor();
        QCOMPARE(controller->currencyOptions().size(), 35);
        QCOMPARE(controller->currencyOptions()[0], "USD – Dollar américain");
        QCOMPARE(controller->currencyIndex(), 0);
        controller->currencyChosen(2);
        QCOMPARE(controller->currency(), "EUR");
        QCOMPARE(controller->currencyIndex(), 2);

        // Typed in small letters with a trailing blank; the quote gets it trimmed and in capitals.
        m_ui->openAnswers["OtherCurrencyDialog"] << QVariant("fcfa ");
        test::await(controller->otherCurrency());
        QCOMPARE(m_ui->opened.last().component, "OtherCurrencyDialog");
        QCOMPARE(controller->currency(), "FCFA");
        QCOMPARE(controller->currencyOptions().size(), 36);
        QCOMPARE(controller->currencyOptions().last(), "FCFA");
        QCOMPARE(controller->currencyIndex(), 35);
        QCOMPARE(controller->totals()->total(), "0,00 FCFA");
        // Choosing the added entry again must keep its code.
        controller->currencyChosen(35);
        QCOMPARE(controller->currency(), "FCFA");

        test::await(controller->otherCurrency()); // dismissed
        // An answer made only of blanks counts as none, like the dismissed dialog before it: the
        // currency stays FCFA.
        m_ui->openAnswers["OtherCurrencyDialog"] << QVariant("  ");
        test::await(controller->otherCurrency());
        QCOMPARE(controller->currency(), "FCFA");
        controller->leave();
        // A code from outside the initial list has to survive saving as well.
        QCOMPARE(stored(*controller->quote().id).currency, "FCFA");
    }
};

VELMOR_TEST_MAIN(TestQuoteTotals)
#include "test_quote_totals.moc"
