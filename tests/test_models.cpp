/*
 * Checks the amounts of a quote and the conversion of quotes, quote lines, clients and products to
 * and from column maps. A `_data` slot fills a table and the slot of the same name runs once per
 * row, building an object, calling the model and comparing with the expected columns. The totals
 * are checked twice: against exact figures, and as printed text that must add up. The conversion
 * tests separate missing, null or unknown values, which take defaults, from values of the wrong
 * kind, which throw ColumnMapError. The clock is shared state, fixed before each run because
 * missing dates and updated_at are taken from it.
 */
#include "clock.h"
#include "format.h"
#include "models.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH use to store a data
// column and check its type.
Q_DECLARE_METATYPE(velmor::AmountMode)
Q_DECLARE_METATYPE(velmor::QuoteStatus)
Q_DECLARE_METATYPE(velmor::DocType)

namespace {

// QCOMPARE compares doubles loosely; totals must match to the last bit.
QString exact(double value)
{
    // Seventeen significant digits tell any two different finite doubles apart, so equal texts
    // mean equal values: 0.1 + 0.2 gives 0.30000000000000004, while 0.3 gives 0.29999999999999999.
    return QString::number(value, 'g', 17);
}

// The default designation keeps a line from counting as empty even at price 0; a test that wants
// an empty line passes a blank designation.
QuoteItem line(double qty, double unitPrice, const QString &designation = QStringLiteral("Article"))
{
    QuoteItem item;
    item.designation = designation;
    item.qty = qty;
    item.unitPrice = unitPrice;
    return item;
}

// A printed amount in units of its last decimal ("1 122,97" is 112297).
qint64 printedUnits(const QString &printed)
{
    // Works on plain spaces and commas alone: text with any other separator fails to convert and
    // reads as 0. Results can be compared only between amounts printed with the same number of
    // decimals.
    return QString(printed).remove(QLatin1Char(' ')).remove(QLatin1Char(',')).toLongLong();
}

// The milliseconds are not zero, so a time cut to whole seconds on its way through a map would no
// longer compare equal.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 30, 15, 250));

} // namespace

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // QTest pairs the two slots by name: this one fills the table and is not run as a test itself,
    // so renaming one means renaming the other.
    void totals_data();
    void totals();
    void totalsFollowChanges();
    void totalsAddUpAsPrinted_data();
    void totalsAddUpAsPrinted();
    void isEmpty_data();
    void isEmpty();
    void columnMapKeepsOrder();
    void quoteRoundTrip();
    void quoteReadDefaults();
    void quoteReadLenientNames_data();
    void quoteReadLenientNames();
    void quoteReadNulls();
    void wrongKindIsAnError_data();
    void wrongKindIsAnError();
    void quoteItemFromStoredRow();
    void clientAndProductMaps();
    void labels();
};

void TestModels::totals_data()
{
    QTest::addColumn<QList<QuoteItem>>("items");
    QTest::addColumn<AmountMode>("laborMode");
    QTest::addColumn<double>("laborValue");
    QTest::addColumn<AmountMode>("contingencyMode");
    QTest::addColumn<double>("contingencyValue");
    QTest::addColumn<AmountMode>("discountMode");
    QTest::addColumn<double>("discountValue");
    QTest::addColumn<double>("taxPercent");
    // materials, labor, contingency, subtotal, discount, net, tax, total
    QTest::addColumn<QList<double>>("expected");

    const auto pc = AmountMode::percent;
    const auto am = AmountMode::amount;
    // Materials of 2 × 100 + 1 × 50 = 250, the base of the first three rows.
    const QList<QuoteItem> twoLines {line(2, 100), line(1, 50)};

    // Labour is 10% of 250 = 25, and contingencies are 5% of materials plus labour, 275, giving
    // 13.75. The discount is 10% of 288.75 = 28.875, rounded up to 28.88. Tax is taken after the
    // discount: 16% of 259.87 = 41.5792, so 41.58.
    QTest::newRow("all in percent")
        << twoLines << pc << 10.0 << pc << 5.0 << pc << 10.0 << 16.0
        << QList<double> {250, 25, 13.75, 288.75, 28.88, 259.87, 41.58, 301.45};
    // A labour amount still counts in the base of the contingencies: 5% of 280 is 14. The discount
    // of 20 comes off before tax, so 16% applies to 274.
    QTest::newRow("labour and discount as amounts")
        << twoLines << am << 30.0 << pc << 5.0 << am << 20.0 << 16.0
        << QList<double> {250, 30, 14, 294, 20, 274, 43.84, 317.84};
    // In amount mode 7.5 is taken as it stands, not as a percentage of 250.
    QTest::newRow("contingencies as an amount")
        << twoLines << pc << 0.0 << am << 7.5 << pc << 0.0 << 0.0
        << QList<double> {250, 0, 7.5, 257.5, 0, 257.5, 0, 257.5};
    // Percentages of nothing stay zero all the way down to the total.
    QTest::newRow("no lines, percentages")
        << QList<QuoteItem> {} << pc << 10.0 << pc << 5.0 << pc << 10.0 << 16.0
        << QList<double> {0, 0, 0, 0, 0, 0, 0, 0};
    // An amount does not depend on the lines: labour of 100 is charged and taxed even when there
    // are none.
    QTest::newRow("no lines, labour amount")
        << QList<QuoteItem> {} << am << 100.0 << pc << 0.0 << pc << 0.0 << 16.0
        << QList<double> {0, 100, 0, 100, 0, 100, 16, 116};
    // The second line has a quantity of 7 but no designation and no price, so materials stay at
    // 40.
    QTest::newRow("empty line adds nothing")
        << QList<QuoteItem> {line(1, 40), line(7, 0, QString())} << pc << 0.0 << pc << 0.0 << pc
        << 0.0 << 0.0 << QList<double> {40, 0, 0, 40, 0, 40, 0, 40};
    // Each amount is rounded to the cent before the next one is made of it.
    QTest::newRow("rounded at each step")
        << QList<QuoteItem> {line(1, 0.1), line(1, 0.2), line(1, 0.3)} << pc << 17.0 << pc << 2.5
        << pc << 33.0 << 20.0 << QList<double> {0.6, 0.1, 0.02, 0.72, 0.24, 0.48, 0.1, 0.58};
}

void TestModels::totals()
{
    QFETCH(QList<QuoteItem>, items);
    QFETCH(AmountMode, laborMode);
    QFETCH(double, laborValue);
    QFETCH(AmountMode, contingencyMode);
    QFETCH(double, contingencyValue);
    QFETCH(AmountMode, discountMode);
    QFETCH(double, discountValue);
    QFETCH(double, taxPercent);
    QFETCH(QList<double>, expected);

    // The currency is left as constructed; the expected figures are rounded to two decimals.
    Quote quote;
    quote.items = items;
    quote.laborMode = laborMode;
    quote.laborValue = laborValue;
    quote.contingencyMode = contingencyMode;
    quote.contingencyValue = contingencyValue;
    quote.discountMode = discountMode;
    quote.discountValue = discountValue;
    quote.taxPercent = taxPercent;

    // The order must match the expected column, since the two lists are compared position by
    // position.
    const QList<double> actual {quote.materials(), quote.labor(),    quote.contingency(),
                                quote.subtotal(),  quote.discount(), quote.net(),
                                quote.tax(),       quote.total()};
    // Comparing texts from exact() also catches sums left unrounded: adding 0.1, 0.2 and 0.3 as
    // doubles gives 0.6000000000000001, which differs from the expected 0.6.
    QStringList actualTexts, expectedTexts;
    for (double value : actual)
        actualTexts.append(exact(value));
    for (double value : expected)
        expectedTexts.append(exact(value));
    QCOMPARE(actualTexts, expectedTexts);
}

// Changes one quote after its total has been read, so a total remembered from the first call would
// fail the second check.
void TestModels::totalsFollowChanges()
{
    Quote quote;
    quote.items = {line(2, 100)};
    quote.taxPercent = 10;
    // 2 × 100 = 200, plus 10% tax.
    QCOMPARE(quote.total(), 220.0);
    quote.items[0].qty = 3;
    quote.laborMode = AmountMode::amount;
    quote.laborValue = 50;
    // 3 × 100 plus labour of 50 is 350, and the 10% tax covers the labour too: 385.
    QCOMPARE(quote.total(), 385.0);
}

void TestModels::totalsAddUpAsPrinted_data()
{
    QTest::addColumn<Quote>("quote");

    // Many identical lines make the same rounding difference repeat, so that it grows large enough
    // to show in the printed sum.
    const auto lines = [](int count, double qty, double unitPrice) {
        QList<QuoteItem> items;
        for (int i = 0; i < count; ++i)
            items << line(qty, unitPrice);
        return items;
    };
    const auto quoteOf = [](const QList<QuoteItem> &items, const QString &currency) {
        Quote quote;
        quote.items = items;
        quote.currency = currency;
        quote.taxPercent = 16;
        return quote;
    };

    // Each line is 3 × 0.333 = 0.999 and prints as 1,00, so forty lines must give 40,00. Summing
    // the unrounded amounts would give 39,96.
    QTest::newRow("thirds") << quoteOf(lines(40, 3, 0.333), QStringLiteral("USD"));
    // The line amounts are 1.005, 1.005 and 7.805, all on half a cent, where a calculation and a
    // printing that round differently would drift apart.
    Quote percentages = quoteOf(lines(7, 3, 0.335) + lines(5, 1, 1.005) + lines(9, 7, 1.115),
                                QStringLiteral("USD"));
    percentages.laborValue = 12.5;
    percentages.contingencyValue = 3;
    percentages.discountValue = 7.5;
    QTest::newRow("percentages everywhere") << percentages;
    // 1.5 × 2.675 = 4.0125 rounds to 4.01 per line, so eleven lines make 44.11 and not the 44.14
    // of the unrounded sum.
    Quote amounts = quoteOf(lines(11, 1.5, 2.675), QStringLiteral("EUR"));
    amounts.laborMode = AmountMode::amount;
    // Labour, contingencies and discount each carry a third decimal. They must be rounded before
    // they enter the subtotal or the net, or the printed column would not add up.
    amounts.laborValue = 10.555;
    amounts.contingencyMode = AmountMode::amount;
    amounts.contingencyValue = 0.005;
    amounts.discountMode = AmountMode::amount;
    amounts.discountValue = 1.115;
    QTest::newRow("amounts with more decimals than the currency") << amounts;
    // 2.5 × 333.3 = 833.25 prints as 833 without decimals; thirteen lines make 10829, where the
    // unrounded sum would print 10832.
    Quote francs = quoteOf(lines(13, 2.5, 333.3), QStringLiteral("CDF"));
    francs.laborValue = 16;
    francs.discountValue = 16;
    QTest::newRow("currency without decimals") << francs;
    // 0.3 × 1.0005 = 0.30015 prints as 0,300 with three decimals; seventeen lines make 5,100
    // against 5,103 unrounded.
    Quote dinars = quoteOf(lines(17, 0.3, 1.0005), QStringLiteral("TND"));
    dinars.contingencyValue = 16;
    QTest::newRow("currency with three decimals") << dinars;
}

void TestModels::totalsAddUpAsPrinted()
{
    QFETCH(Quote, quote);
    // The number of decimals comes from the quote, so one set of checks serves the currencies with
    // none, two and three.
    const int decimals = quote.decimals();
    // Amounts pass through the printed text and become integers, so the sums below are exact and
    // need no tolerance.
    const auto printed = [&](double amount) { return printedUnits(number(decimals, amount)); };

    qint64 lineSum = 0;
    // The fetched quote may share its list with the test table; the const view keeps the loop from
    // detaching a copy.
    for (const QuoteItem &item : std::as_const(quote.items))
        lineSum += printed(quote.lineAmount(item));
    QCOMPARE(lineSum, printed(quote.materials()));
    // Repeats by hand the addition a reader of the printed quote can make. A single unit of
    // difference fails.
    QCOMPARE(printed(quote.materials()) + printed(quote.labor()) + printed(quote.contingency()),
             printed(quote.subtotal()));
    QCOMPARE(printed(quote.subtotal()) - printed(quote.discount()), printed(quote.net()));
    QCOMPARE(printed(quote.net()) + printed(quote.tax()), printed(quote.total()));
}

void TestModels::isEmpty_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<bool>("empty");
    // The quantity plays no part: isEmpty() runs each row with a quantity of 42.
    QTest::newRow("nothing, any quantity") << "" << 0.0 << true;
    // Tabs count as blank, just like spaces.
    QTest::newRow("blanks, no price") << "  \t " << 0.0 << true;
    QTest::newRow("blanks with a price") << "   " << 5.0 << false;
    QTest::newRow("designation without price") << "Câble" << 0.0 << false;
    // The price is tested as entered, not as printed: 0.0001 would round to 0,00 yet still makes
    // the line count.
    QTest::newRow("tiny price") << "" << 0.0001 << false;
}

void TestModels::isEmpty()
{
    QFETCH(QString, designation);
    QFETCH(double, unitPrice);
    QFETCH(bool, empty);
    QuoteItem item = line(42, unitPrice, designation);
    item.unit = QString();
    QCOMPARE(item.isEmpty(), empty);
}

void TestModels::columnMapKeepsOrder()
{
    // The keys are deliberately out of alphabetical order: a sorted map would list alpha, mid,
    // zeta and fail.
    ColumnMap map {{QStringLiteral("zeta"), 1}, {QStringLiteral("alpha"), 2}};
    map.insert(QStringLiteral("mid"), 3);
    map.insert(QStringLiteral("zeta"), 4); // replaced where it stands
    QCOMPARE(map.keys(), (QStringList {"zeta", "alpha", "mid"}));
    QCOMPARE(map.values(), (QVariantList {4, 2, 3}));
    // remove() reports whether the key was there, so the second call on the same key returns
    // false.
    QVERIFY(map.remove(QStringLiteral("alpha")));
    QVERIFY(!map.remove(QStringLiteral("alpha")));
    QVERIFY(!map.contains(QStringLiteral("alpha")));
    // A missing key reads as an invalid variant, so a caller that must tell it from a stored null
    // has to use contains().
    QVERIFY(!map.value(QStringLiteral("alpha")).isValid());
    QCOMPARE(map.keys(), (QStringList {"zeta", "mid"}));
}

// Writes a filled quote, checks names, order and stored form of the columns, then reads it back.
// The client id is left unset to cover its null.
void TestModels::quoteRoundTrip()
{
    Quote quote;
    quote.id = 7;
    quote.number = QStringLiteral("DEV-2026-0007");
    // Nine milliseconds must be written as .009; without the padding zeros the text would mean
    // another time.
    quote.date = QDateTime(QDate(2026, 2, 28), QTime(17, 45, 3, 9));
    quote.validityDays = 15;
    quote.clientName = QStringLiteral("Société Kivu Énergie");
    quote.clientPhone = QStringLiteral("+243 000");
    quote.clientEmail = QStringLiteral("a@example.com");
    quote.clientAddress = QStringLiteral("Goma");
    quote.subject = QStringLiteral("Kit solaire");
    quote.currency = QStringLiteral("CDF");
    quote.laborMode = AmountMode::amount;
    quote.laborValue = 120.5;
    quote.contingencyValue = 3;
    quote.discountMode = AmountMode::amount;
    quote.discountValue = 12.25;
    quote.taxPercent = 16;
    quote.notes = QStringLiteral("Ligne 1\nLigne 2");
    quote.status = QuoteStatus::accepted;
    quote.clientSignature = QStringLiteral("iVBORw0KGgo=");
    quote.items = {line(1, 2)};

    const ColumnMap map = quote.toMap();
    QCOMPARE(map.keys(),
             (QStringList {"id",
                           "number",
                           "date",
                           "validity_days",
                           "client_id",
                           "client_name",
                           "client_phone",
                           "client_email",
                           "client_address",
                           "subject",
                           "currency",
                           "labor_mode",
                           "labor_value",
                           "contingency_mode",
                           "contingency_value",
                           "discount_mode",
                           "discount_percent",
                           "tax_percent",
                           "notes",
                           "status",
                           "client_signature",
                           "updated_at"}));
    QCOMPARE(map.value("date").toString(), QStringLiteral("2026-02-28T17:45:03.009"));
    QCOMPARE(map.value("labor_mode").toString(), QStringLiteral("amount"));
    QCOMPARE(map.value("contingency_mode").toString(), QStringLiteral("percent"));
    // The column keeps its name in both modes: here it holds the amount 12.25, and only
    // discount_mode tells that it is no percentage.
    QCOMPARE(map.value("discount_percent").toDouble(), 12.25);
    QCOMPARE(map.value("status").toString(), QStringLiteral("accepted"));
    QVERIFY(map.value("client_id").isNull());
    // The time of writing comes from the clock when toMap() is called, so it can be predicted here
    // only because init() has fixed it.
    QCOMPARE(map.value("updated_at").toString(), toIsoText(kNow));

    // The map has no column for the lines, so a quote read from it has none and the expected copy
    // must drop them.
    Quote expected = quote;
    expected.items.clear();
    QCOMPARE(Quote::fromMap(map), expected);

    // A quote without an id writes null and not 0, which would read back as an id.
    quote.id.reset();
    QVERIFY(quote.toMap().value("id").isNull());
}

void TestModels::quoteReadDefaults()
{
    // With no columns at all the read still succeeds; a missing date becomes the current time and
    // a missing validity 30 days.
    const Quote quote = Quote::fromMap({});
    QVERIFY(!quote.id);
    QVERIFY(!quote.clientId);
    QCOMPARE(quote.number, QString());
    QCOMPARE(quote.date, kNow);
    QCOMPARE(quote.validityDays, 30);
    QCOMPARE(quote.currency, QStringLiteral("USD"));
    QCOMPARE(quote.laborMode, AmountMode::percent);
    QCOMPARE(quote.discountMode, AmountMode::percent);
    QCOMPARE(quote.taxPercent, 0.0);
    QCOMPARE(quote.status, QuoteStatus::draft);
    QVERIFY(quote.items.isEmpty());
}

void TestModels::quoteReadLenientNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QuoteStatus>("status");
    QTest::addColumn<AmountMode>("laborMode");
    QTest::addColumn<QDateTime>("date");

    const auto draft = QuoteStatus::draft;
    const auto pc = AmountMode::percent;
    // Text of the right kind but unknown content is no error: the status falls back to draft.
    QTest::newRow("unknown status") << "status" << QVariant("archived") << draft << pc << kNow;
    QTest::newRow("known status") << "status" << QVariant("refused") << QuoteStatus::refused << pc
                                  << kNow;
    // The comparison respects case, so "Amount" is unknown and falls back to percent.
    QTest::newRow("mode names are exact")
        << "labor_mode" << QVariant("Amount") << draft << pc << kNow;
    QTest::newRow("amount mode") << "labor_mode" << QVariant("amount") << draft
                                 << AmountMode::amount << kNow;
    // A text that cannot be read as a date gives the current time, as an empty or missing one
    // does.
    QTest::newRow("date that is no date") << "date" << QVariant("bientôt") << draft << pc << kNow;
    QTest::newRow("empty date") << "date" << QVariant("") << draft << pc << kNow;
    // Without a time of day the date is read as midnight.
    QTest::newRow("date alone") << "date" << QVariant("2026-01-02") << draft << pc
                                << QDateTime(QDate(2026, 1, 2), QTime(0, 0));
}

void TestModels::quoteReadLenientNames()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QuoteStatus, status);
    QFETCH(AmountMode, laborMode);
    QFETCH(QDateTime, date);
    // The map holds a single column, so each row also checks that the other two fields keep their
    // defaults.
    const Quote quote = Quote::fromMap({{key, value}});
    QCOMPARE(quote.status, status);
    QCOMPARE(quote.laborMode, laborMode);
    QCOMPARE(quote.date, date);
}

void TestModels::quoteReadNulls()
{
    // QtSql hands NULL columns over as null variants of the column's type.
    const QVariant nullText {QMetaType::fromType<QString>()};
    const QVariant nullInteger {QMetaType::fromType<qlonglong>()};
    // A typed null must act like a missing column: 30 days and the current time, not 0 and an
    // invalid date. The tax rate arrives as an integer and must be accepted as a real.
    const Quote quote = Quote::fromMap({{"id", qlonglong(3)},
                                        {"client_id", nullInteger},
                                        {"notes", nullText},
                                        {"validity_days", nullInteger},
                                        {"date", nullText},
                                        {"tax_percent", qlonglong(16)}});
    QCOMPARE(quote.id, std::optional<qint64>(3));
    QVERIFY(!quote.clientId);
    QCOMPARE(quote.notes, QString());
    QCOMPARE(quote.validityDays, 30);
    QCOMPARE(quote.date, kNow);
    QCOMPARE(quote.taxPercent, 16.0);
}

// Here the type of the value is wrong, not its content. Such values throw instead of falling back
// to a default.
void TestModels::wrongKindIsAnError_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("number as text") << "number" << QVariant(12);
    QTest::newRow("rate as text") << "tax_percent" << QVariant("16");
    QTest::newRow("id as text") << "id" << QVariant("5");
    // Even a whole real is refused for an id: 2.0 is not converted to 2.
    QTest::newRow("id as real") << "client_id" << QVariant(2.0);
    QTest::newRow("validity as real") << "validity_days" << QVariant(30.5);
    // The digits look like a date, but a number is never parsed as one.
    QTest::newRow("date as number") << "date" << QVariant(20260305);
}

void TestModels::wrongKindIsAnError()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QVERIFY_THROWS_EXCEPTION(ColumnMapError, Quote::fromMap({{key, value}}));
}

void TestModels::quoteItemFromStoredRow()
{
    // Holds more columns than the checks below look at, as a stored row does, and an integer
    // quantity that must be read as a real.
    const ColumnMap row {
        {"id", qlonglong(11)}, {"quote_id", qlonglong(7)}, {"position", qlonglong(0)},
        {"kind", "material"},  {"designation", "Panneau"}, {"unit", "m"},
        {"qty", qlonglong(3)}, {"unit_price", 19.5},       {"product_remote_id", "Z-12"}};
    const QuoteItem item = QuoteItem::fromMap(row);
    QCOMPARE(item.designation, QStringLiteral("Panneau"));
    QCOMPARE(item.unit, QStringLiteral("m"));
    QCOMPARE(item.qty, 3.0);
    QCOMPARE(item.unitPrice, 19.5);
    QCOMPARE(item.productRemoteId, std::optional<QString>(QStringLiteral("Z-12")));
    // 3 × 19.5 = 58.5.
    QCOMPARE(item.amount(), 58.5);
    QCOMPARE(item.copy(), item);

    // A null remote id becomes no value, not an empty text, and a missing quantity is 0.
    const QuoteItem bare = QuoteItem::fromMap({{"product_remote_id", QVariant()}});
    QCOMPARE(bare.unit, QString());
    QCOMPARE(bare.qty, 0.0);
    QVERIFY(!bare.productRemoteId);
    QVERIFY_THROWS_EXCEPTION(ColumnMapError, QuoteItem::fromMap({{"id", "11"}}));
}

void TestModels::clientAndProductMaps()
{
    // The values are given by position, so reordering the fields of Client would silently put them
    // in the wrong places.
    const Client client {42, "Alain", "06 00", "alain@example.com", "Kinshasa"};
    QCOMPARE(client.toMap().keys(), (QStringList {"id", "name", "phone", "email", "address"}));
    QCOMPARE(Client::fromMap(client.toMap()), client);

    Product own;
    own.name = QStringLiteral("Disjoncteur");
    own.price = 12.5;
    const ColumnMap ownMap = own.toMap();
    QCOMPARE(ownMap.keys(),
             (QStringList {"id", "remote_id", "name", "reference", "category", "unit", "price",
                           "currency"}));
    // NULL, not an empty text: remote_id is UNIQUE and own articles have none.
    QVERIFY(ownMap.value("remote_id").isNull());
    QCOMPARE(Product::fromMap(ownMap), own);

    // Same article with both ids set, so that the round trip covers a present and an absent
    // remote_id.
    Product maker = own;
    maker.id = 3;
    maker.remoteId = QStringLiteral("ZQ-001");
    QCOMPARE(Product::fromMap(maker.toMap()), maker);

    const Product read = Product::fromMap({{"name", "Vis"}});
    // A product without a unit gets "pce", whereas a quote line without one keeps it empty.
    QCOMPARE(read.unit, QStringLiteral("pce"));
    QCOMPARE(read.currency, QStringLiteral("USD"));
    QCOMPARE(read.price, 0.0);
    QVERIFY(!read.remoteId);
}

void TestModels::labels()
{
    QStringList docs;
    for (DocType type : docTypes)
        docs.append(label(type) + QLatin1Char('/') + prefix(type));
    // The first entry ends at the slash because that type has an empty prefix. The list also fixes
    // the order of docTypes.
    QCOMPARE(docs,
             (QStringList {"Devis/", "Facture proforma/PF", "Bon de commande/BC",
                           "Bon de livraison/BL"}));

    QStringList statuses;
    for (QuoteStatus status : quoteStatuses) {
        // The stored name is what rows hold. As an unknown name reads as draft, changing one would
        // turn existing quotes into drafts; the label can change without that effect.
        statuses.append(storedName(status) + QLatin1Char('/') + label(status));
        QCOMPARE(quoteStatusOf(storedName(status)), status);
    }
    QCOMPARE(
        statuses,
        (QStringList {"draft/Brouillon", "sent/Envoyé", "accepted/Accepté", "refused/Refusé"}));
}

VELMOR_TEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
