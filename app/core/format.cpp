/*
 * Converts between doubles, dates and the French texts that are shown, typed or stored. Output
 * with a fixed number of decimals goes through roundHalfUp(), which works on decimal digits rather
 * than binary arithmetic, so number() and rounded() agree on the digits. In the other direction
 * parseNum() strips blanks, checks the overall shape, lets plainMantissa() settle what the marks
 * mean, then converts; parseCount() and the error texts build on it. Dates take a fast path for
 * the exact layout toIsoText() writes and fall back to Qt's ISO parser otherwise.
 */
#include "format.h"

#include "currencies.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace velmor {

namespace {

// The complete decimal expansion of a finite `magnitude` >= 0. A double is an
// integer times 2^e, so it has exactly max(0, -e) decimals once the integer's
// trailing zero bits are taken into e; asking for that many loses nothing.
std::string exactDecimal(double magnitude)
{
    // frexp() gives a fraction in [0.5, 1), so scaling by 2^53 yields the significand as an
    // integer. For 0.125 the fraction is 0.5 and the exponent -2: the integer is 2^52 at scale
    // 2^-55, its 52 trailing zero bits raise the scale to 2^-3, and 3 decimals are asked for.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int binaryExponent = exponent - 53;
    if (mantissa != 0)
        binaryExponent += std::countr_zero(mantissa);
    const int decimals = std::max(0, -binaryExponent);

    // The largest double has 309 whole digits, so 320 leaves room for them and the point, whatever
    // the number of decimals.
    std::string text(320 + decimals, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::fixed, decimals);
    text.resize(result.ptr - text.data());
    return text;
}

struct Digits
{
    std::string whole;
    std::string fraction;
};

// `magnitude` rounded to `decimals` decimals from its exact value, a half
// upwards. printf and to_chars round an exact half to even, which the
// program's amounts must not do (0.125 shows as 0,13).
Digits roundHalfUp(double magnitude, int decimals)
{
    const std::string exact = exactDecimal(magnitude);
    const auto point = exact.find('.');
    std::string digits = exact.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : exact.substr(point + 1);
    // Padding guarantees that the digit at index `decimals` exists: 2 with two decimals gets the
    // fraction "000", and the test below reads its last zero.
    fraction.resize(std::max<std::size_t>(fraction.size(), decimals + 1), '0');

    // One digit decides because the expansion is exact: a first dropped digit of 5 or more means
    // at least a half.
    const bool up = fraction[decimals] >= '5';
    digits += fraction.substr(0, decimals);
    if (up) {
        // The carry runs leftwards across the removed point: 9.996 with two decimals leaves "999",
        // which turns to "000" and gains a leading 1, giving 10.00.
        auto digit = digits.rbegin();
        for (; digit != digits.rend() && *digit == '9'; ++digit)
            *digit = '0';
        if (digit == digits.rend())
            digits.insert(digits.begin(), '1');
        else
            ++*digit;
    }
    // Counted from the end, since a carry may have lengthened the whole part.
    const auto wholeLength = digits.size() - decimals;
    return {digits.substr(0, wholeLength), digits.substr(wholeLength)};
}

QString groupThousands(const std::string &digits)
{
    QString text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where a multiple of three digits remains, so "1234567" becomes "1 234
        // 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char(' ');
        text += QLatin1Char(digits[i]);
    }
    return text;
}

bool isWhole(double value)
{
    return std::isfinite(value) && value == std::trunc(value);
}

// The shortest fixed-point text that reads back to `value` (never an
// exponent), with a decimal comma; a whole number has no decimals.
QString shortestText(double value)
{
    // Fixed notation can need more than 300 characters for very large or very small values.
    char buffer[512];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// Whole digits of a thousands group: the first one to three, the others three.
bool wellGrouped(const QStringList &groups)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype length = groups.at(i).size();
        if (i == 0 ? length < 1 || length > 3 : length != 3)
            return false;
    }
    return true;
}

// Digits and decimal marks as typed ("1.234,5", "2,5", "1,234,567") as digits
// with at most one decimal point ("1234.5"), or none when the marks cannot
// be told apart or the thousands are not in groups of three.
std::optional<std::string> plainMantissa(const QString &typed)
{
    // The last mark decides. In "1.234,5" the comma occurs once, so it is the decimal mark and the
    // point groups; in "1.234.567" the point repeats, so it groups and there are no decimals. A
    // single mark is read as decimal, so "1.234" is a little over one.
    const qsizetype lastMark = std::max(typed.lastIndexOf(u'.'), typed.lastIndexOf(u','));
    QString whole = typed;
    QString fraction;
    bool hasDecimals = false;
    if (lastMark >= 0) {
        const QChar last = typed.at(lastMark);
        const QChar other = last == u'.' ? u',' : u'.';
        const bool repeated = typed.count(last) > 1;
        if (repeated && typed.contains(other))
            return std::nullopt;
        if (!repeated) {
            whole = typed.left(lastMark);
            fraction = typed.mid(lastMark + 1);
            hasDecimals = true;
        }
        const QChar grouping = repeated ? last : other;
        if (whole.contains(grouping)) {
            const QStringList groups = whole.split(grouping);
            if (!wellGrouped(groups))
                return std::nullopt;
            whole = groups.join(QString());
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // "5," and ",5" are accepted as 5 and 0.5, while a mark alone was refused above.
    std::string digits = whole.isEmpty() ? std::string("0") : whole.toStdString();
    if (hasDecimals && !fraction.isEmpty())
        digits += '.' + fraction.toStdString();
    return digits;
}

// The form the program writes, read without the general ISO-8601 parser: list
// queries read one per row, and this is several times faster.
std::optional<QDateTime> storedDateTime(QStringView text)
{
    static constexpr QStringView layout = u"0000-00-00T00:00:00.000";
    if (text.size() != layout.size())
        return std::nullopt;
    // A zero in the layout stands for a digit; any other character must match exactly and moves on
    // to the next of the seven fields.
    int fields[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (layout[i] != u'0') {
            if (c != layout[i].unicode())
                return std::nullopt;
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            fields[field] = fields[field] * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    // Digits can still spell an impossible date, such as month 13.
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

QString number(int decimals, double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::max(decimals, 0);
    const Digits digits = roundHalfUp(std::fabs(value), decimals);
    QString text = groupThousands(digits.whole);
    if (decimals > 0)
        text += QLatin1Char(',') + QString::fromLatin1(digits.fraction);
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString money(double value, const QString &code)
{
    return number(currencyOf(code).decimals, value) + QLatin1Char(' ') + code;
}

QString qty(double value)
{
    // The comparison also catches -0.0, which to_chars would write as "-0".
    return shortestText(value == 0 ? 0.0 : value);
}

QString fieldNum(double value)
{
    if (value == 0)
        return {};
    if (isWhole(value))
        return shortestText(value);
    // The rounded digits are read back into a double so that shortestText() can drop trailing
    // zeros: 2.5 passes through "2.5000" and ends as "2,5".
    const Digits digits = roundHalfUp(std::fabs(value), 4);
    double rounded = 0;
    const std::string text = digits.whole + '.' + digits.fraction;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    // Keeping one decimal tells the user the field does not hold a whole number.
    QString result = shortestText(rounded);
    if (isWhole(rounded))
        result += QStringLiteral(",0");
    // The sign is added only when a digit survives the rounding: -0.00001 gives "0,0".
    if (value < 0 && rounded != 0)
        result.prepend(QLatin1Char('-'));
    return result;
}

std::optional<double> parseNum(const QString &text, NumberField field)
{
    QString cleaned = text.trimmed();
    if (cleaned.isEmpty())
        return 0.0;
    static const QRegularExpression blanks(QStringLiteral("[ \\x{00A0}\\x{202F}]"));
    cleaned.remove(blanks);
    // Blanks are already gone, so "5 %" works too; a "%" alone leaves an empty text, which the
    // pattern below refuses.
    if (field == NumberField::percent && cleaned.endsWith(QLatin1Char('%')))
        cleaned.chop(1);

    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)([0-9.,]*[0-9.,])([eE][+-]?[0-9]+)?$"));
    const QRegularExpressionMatch parts = shape.match(cleaned);
    if (!parts.hasMatch())
        return std::nullopt;
    const std::optional<std::string> mantissa = plainMantissa(parts.captured(2));
    if (!mantissa)
        return std::nullopt;

    // The sign stays out because from_chars does not accept a leading plus; it is applied at the
    // return.
    const std::string ascii = *mantissa + parts.captured(3).toStdString();
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The whole text must be consumed, and an exponent out of range, as in "1e999", gives none
    // rather than infinity.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()
        || !std::isfinite(value))
        return std::nullopt;
    return parts.captured(1) == QLatin1String("-") ? -value : value;
}

std::optional<int> parseCount(const QString &text)
{
    const std::optional<double> value = parseNum(text);
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined.
    if (!value || *value < 0 || *value > std::numeric_limits<int>::max() || !isWhole(*value))
        return std::nullopt;
    return int(*value);
}

QString numberError(const QString &text, NumberField field)
{
    return parseNum(text, field) ? QString() : QStringLiteral("Nombre illisible");
}

QString daysError(const QString &text)
{
    return text.trimmed().isEmpty() || parseCount(text)
        ? QString()
        : QStringLiteral("Nombre de jours illisible");
}

double rounded(int decimals, double value)
{
    if (!std::isfinite(value))
        return value;
    // Reading the decimal digits back gives the double nearest to the printed value, so rounded(2,
    // 0.125) is 0.13. With no decimals the text ends in a point, which from_chars accepts.
    const Digits digits = roundHalfUp(std::fabs(value), std::max(decimals, 0));
    const std::string text = digits.whole + '.' + digits.fraction;
    double magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return value < 0 ? -magnitude : magnitude;
}

QString counted(qint64 n, const QString &singular, const QString &plural)
{
    return number(0, double(n)) + QLatin1Char(' ') + (qAbs(n) < 2 ? singular : plural);
}

QString two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString fmtDate(const QDate &date)
{
    return two(date.day()) + QLatin1Char('/') + two(date.month()) + QLatin1Char('/')
        + QString::number(date.year());
}

QString fmtDate(const QDateTime &date)
{
    return fmtDate(date.date());
}

QString toIsoText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // The C locale keeps the stored text independent of the user's language settings.
    return QLocale::c().toString(dateTime.toLocalTime(),
                                 QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime fromIsoText(const QString &text)
{
    // Only the exact 23-character form is taken here; a date alone or a text with a zone goes on
    // to Qt's parser.
    if (const std::optional<QDateTime> stored = storedDateTime(text))
        return *stored;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toLocalTime() : QDateTime();
}

} // namespace velmor
