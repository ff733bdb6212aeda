/*
 * Data-driven Qt tests of the formatting functions: numbers, money, quantities, field texts,
 * counted nouns, dates, and the reading of numbers and ISO texts. Qt runs a test slot once for
 * each row that the slot of the same name ending in `_data` adds, and the test fetches the row's
 * columns by name. Much of the checking is a round trip: what number, money, qty and fieldNum
 * write goes through parseNum and must give back the value shown, with rounded as the reference.
 * The slots share no state, so their order does not matter.
 */
#include "currencies.h"
#include "format.h"
#include "test_main.h"

#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace velmor;

// The slots carry the names of the functions they test. Inside the class an unqualified
// `number(...)` would find the slot, not the function, which is why the calls below are written
// with `velmor::`.
class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void number_data();
    void number();
    void money_data();
    void money();
    void currencyTable();
    void qty_data();
    void qty();
    void fieldNum_data();
    void fieldNum();
    void parseNum_data();
    void parseNum();
    void rounded_data();
    void rounded();
    void counted_data();
    void counted();
    void two_data();
    void two();
    void fmtDate();
    void isoWriting();
    void isoReading_data();
    void isoReading();
};

void TestFormat::number_data()
{
    // Column names and types must match the QFETCH lines of number(), and each row streams its
    // values in this order; a value of another type stops the test.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Digits are grouped by three from the right: 1234567.891 becomes 1234567,89 and then 1 234
    // 567,89.
    QTest::newRow("grouped millions") << 2 << 1234567.891 << "1 234 567,89";
    QTest::newRow("no decimals") << 0 << 1500.0 << "1 500";
    QTest::newRow("negative") << 2 << -1234.5 << "-1 234,50";
    QTest::newRow("padded decimals") << 3 << 0.5 << "0,500";
    QTest::newRow("zero") << 2 << 0.0 << "0,00";
    // Rounding has to come before grouping: 999.5 becomes 1000, which then needs a blank that 999
    // did not.
    QTest::newRow("carry into a new group") << 0 << 999.5 << "1 000";
    QTest::newRow("three digits, no blank") << 0 << 123.0 << "123";
    QTest::newRow("six digits") << 0 << 123456.0 << "123 456";
    QTest::newRow("negative thousands") << 0 << -1500.0 << "-1 500";

    // Exact halves go up, unlike printf's round-half-even.
    QTest::newRow("half up to 1") << 0 << 0.5 << "1";
    QTest::newRow("half up to 3") << 0 << 2.5 << "3";
    QTest::newRow("half up at 2 decimals") << 2 << 0.125 << "0,13";
    QTest::newRow("negative half away from zero") << 0 << -2.5 << "-3";
    QTest::newRow("just above the half") << 3 << 0.0005 << "0,001";

    // These doubles lie just below the half they are written as.
    QTest::newRow("1.005") << 2 << 1.005 << "1,00";
    QTest::newRow("301.455") << 2 << 301.455 << "301,45";
    // Rounding must look at the exact double. 2.675 is stored as 2.67499999999999982…, but 2.675 *
    // 100 computes to exactly 267.5, so a version that scales first and then rounds would write
    // 2,68.
    QTest::newRow("2.675") << 2 << 2.675 << "2,67";
    QTest::newRow("9.95 stays below") << 1 << 9.95 << "9,9";
    QTest::newRow("999999.995") << 2 << 999999.995 << "999 999,99";

    // The sign follows the value, not the digits left after rounding: -0.001 is below zero and
    // keeps its minus, while -0.0 in the next row equals zero and loses it.
    QTest::newRow("tiny negative keeps its sign") << 2 << -0.001 << "-0,00";
    QTest::newRow("negative zero") << 2 << -0.0 << "0,00";
    // The smallest positive double has hundreds of zeros after its point, so it checks that
    // extreme exponents still round to plain zeros.
    QTest::newRow("smallest double") << 2 << std::numeric_limits<double>::denorm_min() << "0,00";
    QTest::newRow("large") << 2 << 123456789012345.0 << "123 456 789 012 345,00";
}

void TestFormat::number()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(velmor::number(decimals, value), expected);
    // What it writes reads back to the value it shows, also with the blanks
    // another program may put between thousands.
    for (const QChar blank : {u' ', u'\u00A0', u'\u202F'}) {
        const std::optional<double> read
            = velmor::parseNum(QString(expected).replace(QLatin1Char(' '), blank));
        // Compared with `==` because QCOMPARE lets doubles differ slightly. `read` is tested
        // first, since reading the value of an empty optional is undefined.
        QVERIFY2(read && *read == velmor::rounded(decimals, value), qPrintable(expected));
    }
}

void TestFormat::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("USD") << 1234.5 << "USD"
                         << "1 234,50 USD";
    // The currency sets the decimals: CDF has none, so 1234.5 is an exact half and goes up to 1
    // 235.
    QTest::newRow("CDF rounds a half up") << 1234.5 << "CDF"
                                          << "1 235 CDF";
    QTest::newRow("TND three decimals") << 12.0 << "TND"
                                        << "12,000 TND";
    // A code outside the table is written as it stands, with two decimals.
    QTest::newRow("unknown code") << 12.0 << "ABC"
                                  << "12,00 ABC";
    // Lower case does not match USD. The text still shows two decimals, but from the fallback for
    // unknown codes, and the code keeps its case.
    QTest::newRow("code compared exactly") << 1234.5 << "usd"
                                           << "1 234,50 usd";
}

void TestFormat::money()
{
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(velmor::money(value, code), expected);
    // The amount before the code reads back to the value it shows.
    const QString amount = expected.left(expected.lastIndexOf(QLatin1Char(' ')));
    // The cut is at the last blank because earlier ones group thousands: "1 234,50 USD" gives "1
    // 234,50", where the first blank would leave "1". An empty optional equals no double, so an
    // unreadable amount fails here too.
    QVERIFY(velmor::parseNum(amount) == velmor::rounded(currencyOf(code).decimals, value));
}

void TestFormat::currencyTable()
{
    QStringList codes;
    for (const Currency &currency : currencies())
        codes.append(currency.code);
    // Joining the codes checks the order of the table as well as its content, so adding or moving
    // a currency means changing this text.
    QCOMPARE(codes.join(QLatin1Char(' ')),
             QStringLiteral("USD CDF EUR XAF XOF RWF BIF UGX KES TZS ZMW AOA NGN GHS ZAR MAD DZD "
                            "TND EGP ETB GNF MGA KMF DJF HTG GBP CHF CAD CNY INR AED SAR TRY BRL "
                            "JPY"));

    QCOMPARE(currencyOf(QStringLiteral("USD")).label(), QStringLiteral("USD – Dollar américain"));
    QCOMPARE(currencyOf(QStringLiteral("AED")).name, QStringLiteral("Dirham des Émirats"));
    QCOMPARE(currencyOf(QStringLiteral("TND")).decimals, 3);
    QCOMPARE(currencyOf(QStringLiteral("JPY")).decimals, 0);

    // An unknown code gives a usable currency instead of a failure: the code serves as its own
    // name, with two decimals.
    const Currency fallback = currencyOf(QStringLiteral("usd"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(fallback, (Currency {QStringLiteral("usd"), QStringLiteral("usd"), 2}));
}

void TestFormat::qty_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // A quantity is written with as few digits as still read back to the same double, without
    // grouping or exponent, and a whole one has no decimal comma.
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("negative whole") << -2.0 << "-2";
    QTest::newRow("no grouping") << 1500.0 << "1500";
    QTest::newRow("half") << 2.5 << "2,5";
    QTest::newRow("third") << 1.0 / 3 << "0,3333333333333333";
    // 0.1 + 0.2 is a different double from 0.3, so its tail must stay; "0,3" would read back to
    // the other one.
    QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << "0,30000000000000004";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("small, no exponent") << 1e-7 << "0,0000001";
    QTest::newRow("large whole, no exponent") << 1e20 << "100000000000000000000";
}

void TestFormat::qty()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(velmor::qty(value), expected);
    QVERIFY(velmor::parseNum(expected) == value); // the text reads back to the very same double
}

void TestFormat::fieldNum_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Zero leaves the field empty, and parseNum reads an empty text as 0, so the round trip in
    // fieldNum() holds for it too.
    QTest::newRow("zero is an empty field") << 0.0 << "";
    QTest::newRow("negative zero") << -0.0 << "";
    QTest::newRow("whole") << 5.0 << "5";
    QTest::newRow("no grouping") << 1250.0 << "1250";
    QTest::newRow("trailing zero dropped") << 2.50 << "2,5";
    QTest::newRow("no grouping with decimals") << 1234.5 << "1234,5";
    QTest::newRow("four decimals") << 1.23456 << "1,2346";
    QTest::newRow("negative") << -3.25 << "-3,25";
    // A value that is not zero but rounds to it at four decimals shows "0,0", which keeps it apart
    // from the empty field of a true zero. The minus is dropped in the next row, unlike in
    // number().
    QTest::newRow("rounds to zero") << 0.00004 << "0,0";
    QTest::newRow("negative rounds to zero") << -0.00004 << "0,0";
    // A value that becomes whole only by rounding keeps one decimal, "2,0", while an exact 5.0 is
    // written "5".
    QTest::newRow("rounds to a whole number") << 2.00001 << "2,0";
    QTest::newRow("above the half") << 1.00005 << "1,0001";
    QTest::newRow("shortest after rounding") << 0.1 + 0.2 << "0,3";
}

void TestFormat::fieldNum()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(velmor::fieldNum(value), expected);
    QVERIFY(velmor::parseNum(expected) == velmor::rounded(4, value)); // reads back to what it shows
}

void TestFormat::parseNum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("percentField");
    QTest::addColumn<std::optional<double>>("expected");
    // Refused means an empty optional, which is not the same as 0.0: blank text is a valid zero.
    const std::optional<double> refused;

    // Values are wrapped in std::optional because the streamed type must be exactly that of the
    // column.
    QTest::newRow("grouped with comma") << " 1 234,5  " << false << std::optional(1234.5);
    QTest::newRow("number() text") << "1 234 567,89" << false << std::optional(1234567.89);
    QTest::newRow("comma") << "2,5" << false << std::optional(2.5);
    QTest::newRow("point") << "2.5" << false << std::optional(2.5);
    QTest::newRow("whole") << "1250" << false << std::optional(1250.0);
    QTest::newRow("negative") << "-3,25" << false << std::optional(-3.25);
    QTest::newRow("plus sign") << "+4" << false << std::optional(4.0);
    QTest::newRow("leading comma") << ",5" << false << std::optional(0.5);
    QTest::newRow("trailing comma") << "5," << false << std::optional(5.0);
    QTest::newRow("exponent") << "1e3" << false << std::optional(1000.0);
    QTest::newRow("exponent with comma") << "2,5E-1" << false << std::optional(0.25);
    QTest::newRow("tabs and newlines around") << "\t7\n" << false << std::optional(7.0);
    QTest::newRow("empty") << "" << false << std::optional(0.0);
    QTest::newRow("blanks only") << "   " << false << std::optional(0.0);

    // Blanks people and other programs put between thousands.
    QTest::newRow("no-break space")
        << QStringLiteral("2\u00A0850") << false << std::optional(2850.0);
    QTest::newRow("narrow no-break space")
        << QStringLiteral("1\u202F234,50") << false << std::optional(1234.5);
    QTest::newRow("ordinary space") << "2 850" << false << std::optional(2850.0);
    // Both marks: the last one is the decimal mark.
    QTest::newRow("point groups, comma decimals") << "1.234,50" << false << std::optional(1234.5);
    // With both marks present their order decides: in "1,234.50" the point comes last, so the
    // comma groups thousands and the value is 1234.5.
    QTest::newRow("comma groups, point decimals") << "1,234.50" << false << std::optional(1234.5);
    QTest::newRow("points group millions") << "1.234.567,8" << false << std::optional(1234567.8);
    // A mark that appears twice cannot be a decimal mark, so "1.234.567" is grouped. The same mark
    // once, as in the next row, is read as decimal: 1.234 and not 1234.
    QTest::newRow("one mark repeated groups") << "1.234.567" << false << std::optional(1234567.0);
    QTest::newRow("one mark once is the decimal mark") << "1.234" << false << std::optional(1.234);
    // The field kind decides whether a trailing percent sign is accepted: the same "16 %" is
    // refused further down for a plain field.
    QTest::newRow("percent field") << "16 %" << true << std::optional(16.0);
    QTest::newRow("percent field, no blank") << "2,5%" << true << std::optional(2.5);
    QTest::newRow("percent field, plain number") << "16" << true << std::optional(16.0);

    QTest::newRow("letters") << "abc" << false << refused;
    QTest::newRow("trailing letters") << "12 kg" << false << refused;
    QTest::newRow("percent sign in a plain field") << "16 %" << false << refused;
    QTest::newRow("percent sign alone") << "%" << true << refused;
    QTest::newRow("percent sign first") << "%16" << true << refused;
    // Groups after the first must have exactly three digits. "1.23,5" and "1.2345,5" are refused
    // rather than guessed at, as a typing slip would otherwise change the amount.
    QTest::newRow("groups of two") << "1.23,5" << false << refused;
    QTest::newRow("group of four") << "1.2345,5" << false << refused;
    QTest::newRow("grouping after the decimal mark") << "1,5.234.567" << false << refused;
    // Two commas can only be grouping, but the groups here hold one digit each.
    QTest::newRow("two commas, not thousands") << "1,2,3" << false << refused;
    QTest::newRow("mark alone") << "," << false << refused;
    QTest::newRow("lone sign") << "-" << false << refused;
    QTest::newRow("two signs") << "+-5" << false << refused;
    // A number too large for a double is refused instead of being read as infinity.
    QTest::newRow("overflow") << "1e999" << false << refused;
    QTest::newRow("not a number") << "NaN" << false << refused;
    QTest::newRow("infinity") << "inf" << false << refused;
    QTest::newRow("hexadecimal") << "0x10" << false << refused;
    QTest::newRow("other digits") << QStringLiteral("١٢") << false << refused;
}

void TestFormat::parseNum()
{
    QFETCH(QString, text);
    QFETCH(bool, percentField);
    QFETCH(std::optional<double>, expected);
    const std::optional<double> read
        = velmor::parseNum(text, percentField ? NumberField::percent : NumberField::plain);
    // Presence is compared first: QCOMPARE leaves the function when it fails, so `*read` below is
    // reached only when both sides hold a value.
    QCOMPARE(read.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*read, *expected);
    // The error text must be empty exactly when parseNum accepts the input, which keeps the two
    // functions in step for all rows.
    QCOMPARE(numberError(text, percentField ? NumberField::percent : NumberField::plain).isEmpty(),
             expected.has_value());
}

void TestFormat::rounded_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("half up") << 2 << 0.125 << 0.13;
    QTest::newRow("below the half it is written as") << 2 << 1.005 << 1.0;
    // 0.333 * 3 is about 0.999, which at two decimals rounds to 1.
    QTest::newRow("a third") << 2 << 0.333 * 3 << 1.0;
    QTest::newRow("no decimals") << 0 << 1234.5 << 1235.0;
    QTest::newRow("three decimals") << 3 << 2.0005 << 2.001;
    QTest::newRow("negative half away from zero") << 2 << -0.125 << -0.13;
    QTest::newRow("sum with a binary tail") << 2 << 0.1 + 0.2 << 0.3;
}

void TestFormat::rounded()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(velmor::rounded(decimals, value), expected);
    // The rounded value prints as the value itself does.
    QCOMPARE(velmor::number(decimals, velmor::rounded(decimals, value)),
             velmor::number(decimals, value));
}

void TestFormat::counted_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    // Zero takes the singular, as in French; the plural starts at two. The count itself is grouped
    // like other numbers.
    QTest::newRow("none") << qint64(0) << "0 chantier";
    QTest::newRow("one") << qint64(1) << "1 chantier";
    QTest::newRow("two") << qint64(2) << "2 chantiers";
    QTest::newRow("thousands") << qint64(1200) << "1 200 chantiers";
}

void TestFormat::counted()
{
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(velmor::counted(n, "chantier", "chantiers"), expected);
}

void TestFormat::two_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one digit") << 7 << "07";
    QTest::newRow("zero") << 0 << "00";
    QTest::newRow("two digits") << 12 << "12";
    // Two digits are a minimum width, not a limit: 123 stays whole.
    QTest::newRow("three digits") << 123 << "123";
}

void TestFormat::two()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(velmor::two(n), expected);
}

void TestFormat::fmtDate()
{
    QCOMPARE(velmor::fmtDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    QCOMPARE(velmor::fmtDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
             QStringLiteral("31/12/2026"));
}

void TestFormat::isoWriting()
{
    const QDateTime local(QDate(2026, 3, 5), QTime(14, 7, 9, 120));
    QCOMPARE(toIsoText(local), QStringLiteral("2026-03-05T14:07:09.120"));
    // Midnight still writes its time and milliseconds, so stored texts keep one fixed shape.
    QCOMPARE(toIsoText(QDateTime(QDate(2026, 3, 5), QTime(0, 0))),
             QStringLiteral("2026-03-05T00:00:00.000"));
    // Stored texts are local time whatever zone the value carries.
    QCOMPARE(toIsoText(local.toUTC()), QStringLiteral("2026-03-05T14:07:09.120"));
    // An invalid date gives a null string, which is stricter than an empty one: isNull() is false
    // for "".
    QVERIFY(toIsoText(QDateTime()).isNull());
}

void TestFormat::isoReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDate day(2026, 3, 5);
    const QDateTime withMs(day, QTime(14, 7, 9, 120));
    // 13:07:09 UTC is the moment both zoned rows stand for: 15:07:09 at +02:00 is two hours ahead
    // of it. The expected value is converted with toLocalTime(), so the rows hold in whatever zone
    // the machine runs.
    const QDateTime utc(day, QTime(13, 7, 9), QTimeZone::utc());
    QTest::newRow("stored form") << "2026-03-05T14:07:09.120" << withMs;
    QTest::newRow("blank separator") << "2026-03-05 14:07:09.120" << withMs;
    // 119.501 ms goes up to 120; cutting the digits off would give 119.
    QTest::newRow("microseconds round to the millisecond")
        << "2026-03-05T14:07:09.119501" << withMs;
    QTest::newRow("without milliseconds")
        << "2026-03-05T14:07:09" << QDateTime(day, QTime(14, 7, 9));
    QTest::newRow("without seconds") << "2026-03-05T14:07" << QDateTime(day, QTime(14, 7));
    QTest::newRow("date alone is midnight") << "2026-03-05" << QDateTime(day, QTime(0, 0));
    QTest::newRow("UTC to local") << "2026-03-05T13:07:09Z" << utc.toLocalTime();
    QTest::newRow("offset to local") << "2026-03-05T15:07:09+02:00" << utc.toLocalTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("words") << "hier" << QDateTime();
    QTest::newRow("French date") << "05/03/2026" << QDateTime();
    QTest::newRow("no such month") << "2026-13-05" << QDateTime();
    // These rows have the length and separators of the stored form but impossible content. They
    // must give an invalid date, and 30 February must not roll over into March.
    QTest::newRow("no such day, stored form") << "2026-02-30T10:00:00.000" << QDateTime();
    QTest::newRow("no such hour, stored form") << "2026-02-03T25:00:00.000" << QDateTime();
    QTest::newRow("letter in the stored form") << "2026-02-03T1x:00:00.000" << QDateTime();
}

void TestFormat::isoReading()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime read = fromIsoText(text);
    QCOMPARE(read, expected);
    // QDateTime compares moments, so a UTC result would pass the comparison above; the local time
    // spec needs its own check.
    if (read.isValid())
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
}

VELMOR_TEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
