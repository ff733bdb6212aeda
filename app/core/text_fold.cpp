/*
 * Reduces text to a plain form in which accents, case and typographic variants no longer matter,
 * for UTF-16 strings and for UTF-8 bytes. Both entry points decode one character at a time and
 * pass it to the same folding step, which hands each resulting piece to a callback that encodes it
 * again. ASCII is folded directly, Latin characters come from a table built at first use, and the
 * rest are decomposed on the spot. A search works only if the needle and the searched text are
 * folded by these same rules.
 */
#include "text_fold.h"

#include <QChar>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace velmor {

namespace {

// The letters written as two, which Unicode does not decompose, and the
// typographic apostrophes, which no keyboard types.
struct Spelling
{
    char32_t character;
    std::u32string_view written;
};
// Only small letters are listed because foldSlowly() folds the case before it looks here: Œ
// becomes œ, then "oe".
constexpr std::array<Spelling, 4> spelledOut = {{
    {U'œ', U"oe"},
    {U'æ', U"ae"},
    {U'’', U"'"},
    {U'‘', U"'"},
}};

// Calls `output` with each character `c` folds to: its compatibility
// decomposition, taken apart to the end, without the combining marks, each
// piece in folded case.
template<typename Output> void foldSlowly(char32_t c, const Output &output)
{
    const char32_t folded = QChar::toCaseFolded(c);
    for (const Spelling &spelling : spelledOut) {
        if (folded == spelling.character) {
            for (const char32_t letter : spelling.written)
                output(letter);
            return;
        }
    }
    // A character that does not come apart ends the recursion. Non-spacing marks are dropped here,
    // which is how é, taken apart into e and U+0301, leaves only e.
    if (QChar::decompositionTag(folded) == QChar::NoDecomposition) {
        if (QChar::category(folded) != QChar::Mark_NonSpacing)
            output(folded);
        return;
    }
    // The pieces are folded again because they can be capitals themselves: ™ comes apart into "TM"
    // and must end as "tm". They arrive as UTF-16, so a surrogate pair is joined into one
    // character first.
    const QString parts = QChar::decomposition(folded);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        char32_t part = parts.at(i).unicode();
        if (QChar::isHighSurrogate(part) && i + 1 < parts.size()) {
            ++i;
            part = QChar::surrogateToUcs4(char16_t(part), parts.at(i).unicode());
        }
        foldSlowly(part, output);
    }
}

// What the Latin letters and signs up to U+024F fold to, worked out once:
// most texts the program searches are made of them.
struct Folding
{
    std::array<char32_t, 4> characters {};
    int size = 0; // -1: more than fits, fold it slowly
};

constexpr char32_t latinEnd = 0x250;

const std::array<Folding, latinEnd> &latinFoldings()
{
    // Built during the first call; the language makes other threads wait until the initialization
    // is complete. After that the table is only read.
    static const std::array<Folding, latinEnd> foldings = [] {
        std::array<Folding, latinEnd> table;
        for (char32_t c = 0; c < latinEnd; ++c) {
            Folding &folding = table.at(c);
            foldSlowly(c, [&](char32_t piece) {
                // A fifth piece sets the size to -1, and the first test then keeps it there, so
                // foldCharacter() never uses a cut-off entry.
                if (folding.size >= 0 && folding.size < int(folding.characters.size()))
                    folding.characters.at(folding.size++) = piece;
                else
                    folding.size = -1;
            });
        }
        return table;
    }();
    return foldings;
}

template<typename Output> void foldCharacter(char32_t c, const Output &output)
{
    // Must give the same result as foldSlowly() for ASCII, since the table and the decomposition
    // are both bypassed.
    if (c < 0x80) {
        output(c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c);
        return;
    }
    if (c < latinEnd) {
        const Folding &folding = latinFoldings()[c];
        if (folding.size >= 0) {
            for (int i = 0; i < folding.size; ++i)
                output(folding.characters[i]);
            return;
        }
    }
    foldSlowly(c, output);
}

// Expects a character no higher than U+10FFFF. For example ø, U+00F8, is written as C3 B8: 0xC0 |
// 3, then 0x80 | 0x38.
void appendUtf8(std::string &text, char32_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character of the UTF-8 sequence at `at` and its length in bytes, or
// a length of 0 when the bytes there are not one.
std::pair<char32_t, int> utf8At(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // An ASCII byte or a continuation byte gives 0 here, so callers must handle ASCII before they
    // call.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {0, 0};
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which is é.
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte))
            return {0, 0};
        c = (c << 6) | (byte & 0x3F);
    }
    // Four bytes can encode more than Unicode holds: F4 90 80 80 would be 0x110000.
    if (c > 0x10FFFF)
        return {0, 0};
    return {c, length};
}

} // namespace

// The result can be longer or shorter than the input ("œuvre" becomes "oeuvre"), so a position in
// it is not a position in the original. A surrogate without its partner is folded as a character
// of its own.
QString foldedText(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    const auto append = [&](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            folded.append(QChar(QChar::highSurrogate(c)));
            folded.append(QChar(QChar::lowSurrogate(c)));
        } else {
            folded.append(QChar(c));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i).unicode());
        }
        foldCharacter(c, append);
    }
    return folded;
}

QStringList textsHolding(const QStringList &texts, const QString &search)
{
    const QString needle = foldedText(search);
    QStringList found;
    for (const QString &text : texts) {
        // A search that folds to nothing, such as an empty one or a lone accent mark, is contained
        // in every text, so the whole list is returned.
        if (foldedText(text).contains(needle))
            found << text;
    }
    return found;
}

void foldUtf8(std::string_view text, std::string &folded)
{
    // The output is cleared before the input is read, so `text` must not point into `folded`.
    folded.clear();
    folded.reserve(text.size());
    const auto append = [&](char32_t c) { appendUtf8(folded, c); };
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            folded += byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : char(byte);
            ++at;
            continue;
        }
        const auto [c, length] = utf8At(text, at);
        // Moves on by one byte only, so the bytes after a broken lead are still read: C3 41 keeps
        // C3 and folds the "A" to "a".
        if (length == 0) {
            folded += char(byte);
            ++at;
            continue;
        }
        foldCharacter(c, append);
        at += std::size_t(length);
    }
}

} // namespace velmor
