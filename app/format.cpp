#include "format.h"

#include "currencies.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace velmor {

namespace {

// The complete decimal expansion of a finite `magnitude` >= 0. A double is an
// integer times 2^e, so it has exactly max(0, -e) decimals once the integer's
// trailing zero bits are taken into e; asking for that many loses nothing.
std::string exactDecimal(double magnitude)
{
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int binaryExponent = exponent - 53;
    if (mantissa != 0)
        binaryExponent += std::countr_zero(mantissa);
    const int decimals = std::max(0, -binaryExponent);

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
    fraction.resize(std::max<std::size_t>(fraction.size(), decimals + 1), '0');

    const bool up = fraction[decimals] >= '5';
    digits += fraction.substr(0, decimals);
    if (up) {
        auto digit = digits.rbegin();
        for (; digit != digits.rend() && *digit == '9'; ++digit)
            *digit = '0';
        if (digit == digits.rend())
            digits.insert(digits.begin(), '1');
        else
            ++*digit;
    }
    const auto wholeLength = digits.size() - decimals;
    return {digits.substr(0, wholeLength), digits.substr(wholeLength)};
}

QString groupThousands(const std::string &digits)
{
    QString text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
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
    char buffer[512];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The form the program writes, read without the general ISO-8601 parser: list
// queries read one per row, and this is several times faster.
std::optional<QDateTime> storedDateTime(QStringView text)
{
    static constexpr QStringView layout = u"0000-00-00T00:00:00.000";
    if (text.size() != layout.size())
        return std::nullopt;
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
    return shortestText(value == 0 ? 0.0 : value);
}

QString fieldNum(double value)
{
    if (value == 0)
        return {};
    if (isWhole(value))
        return shortestText(value);
    const Digits digits = roundHalfUp(std::fabs(value), 4);
    double rounded = 0;
    const std::string text = digits.whole + '.' + digits.fraction;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    // Keeping one decimal tells the user the field does not hold a whole number.
    QString result = shortestText(rounded);
    if (isWhole(rounded))
        result += QStringLiteral(",0");
    if (value < 0 && rounded != 0)
        result.prepend(QLatin1Char('-'));
    return result;
}

double parseNum(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!decimal.match(cleaned).hasMatch())
        return 0;

    std::string ascii = cleaned.toStdString();
    if (ascii.front() == '+')
        ascii.erase(0, 1);
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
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
    return QLocale::c().toString(dateTime.toLocalTime(),
                                 QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime fromIsoText(const QString &text)
{
    if (const std::optional<QDateTime> stored = storedDateTime(text))
        return *stored;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toLocalTime() : QDateTime();
}

} // namespace velmor
