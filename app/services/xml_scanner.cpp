/*
 * Splits XML into start tags, end tags and text, handed over one at a time so that a long document
 * need not be held whole. The reading methods all loop over readNext, which has refill top up the
 * held text and then takes a text or lets readMarkup take a tag. Names, attribute values and texts
 * are views into that held text, so callers must use them before the next read. A stack of open
 * elements checks that tags nest, and malformed input ends in fail, which throws the line number.
 */
#include "xml_scanner.h"

#include <algorithm>

namespace velmor {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool endsName(QChar c)
{
    return isSpace(c) || c == u'/' || c == u'>' || c == u'=';
}

// Without a colon lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name; "r:id"
// gives "id".
QStringView localName(QStringView qualified)
{
    return qualified.sliced(qualified.lastIndexOf(u':') + 1);
}

// What XML allows in a document.
bool isXmlCharacter(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

bool XmlScanner::nextStartElement()
{
    for (;;) {
        const Token token = readNext();
        if (token == Token::startElement)
            return true;
        if (token == Token::end)
            return false;
    }
}

// False means the current element's own end tag has just been consumed. Callers must therefore
// consume each child whole (readElementText, skipCurrentElement), or the child's end tag would be
// taken for the parent's.
bool XmlScanner::readNextStartElement()
{
    for (;;) {
        const Token token = readNext();
        if (token == Token::startElement)
            return true;
        if (token == Token::endElement || token == Token::end)
            return false;
    }
}

// Starts just after the start tag and consumes the matching end tag. Text of nested elements is
// included: "<t>a<b>c</b>d</t>" gives "acd". CDATA is taken as written, so "&amp;" inside it stays
// five characters.
QString XmlScanner::readElementText()
{
    QString text;
    for (int depth = 1; depth > 0;) {
        switch (readNext()) {
        case Token::startElement:
            ++depth;
            break;
        case Token::endElement:
            --depth;
            break;
        case Token::text:
            text += m_textIsRaw ? m_text.toString() : decoded(m_text);
            break;
        case Token::end:
            fail();
        }
    }
    return text;
}

void XmlScanner::skipCurrentElement()
{
    for (int depth = 1; depth > 0;) {
        switch (readNext()) {
        case Token::startElement:
            ++depth;
            break;
        case Token::endElement:
            --depth;
            break;
        case Token::text:
            break;
        case Token::end:
            fail();
        }
    }
}

// Matches without the prefix, the first match winning; a missing attribute gives a null string.
// Values are decoded only here.
QString XmlScanner::attribute(QStringView localName) const
{
    for (const auto &[name, value] : m_attributes) {
        if (name == localName)
            return decoded(value);
    }
    return {};
}

void XmlScanner::fail() const
{
    throw XmlError {m_linesDropped + m_xml.first(qMin(m_pos, m_xml.size())).count(u'\n') + 1};
}

void XmlScanner::refill()
{
    // Each token starts with at least a window of text ahead, unless the source has run out, so
    // markup up to that length is never cut.
    if (atWholeRest() || m_xml.size() - m_pos >= window)
        return;
    // These names are views into m_held, which the removal below shifts; each is copied once, so
    // that its end tag can still be compared.
    for (OpenElement &open : m_open) {
        if (open.kept.isNull()) {
            open.kept = open.name.toString();
            open.name = open.kept;
        }
    }
    // Must be counted before the removal, or fail would report lines too low.
    m_linesDropped += m_xml.first(m_pos).count(u'\n');
    m_held.remove(0, m_pos);
    m_pos = 0;
    // Filling to two windows lets about one be consumed before the text is shifted again.
    while (m_source && m_held.size() < 2 * window) {
        const QString piece = m_source();
        if (piece.isEmpty())
            m_source = nullptr;
        m_held += piece;
    }
    m_xml = m_held;
}

XmlScanner::Token XmlScanner::readNext()
{
    // "<c/>" yields a start and then an end, so the depth counts of the reading methods need no
    // special case.
    if (m_selfClosed) {
        m_selfClosed = false;
        m_open.removeLast();
        return Token::endElement;
    }
    for (;;) {
        refill();
        if (m_pos >= m_xml.size()) {
            if (!m_open.isEmpty())
                fail();
            return Token::end;
        }
        if (m_xml[m_pos] != u'<') {
            const qsizetype tag = m_xml.indexOf(u'<', m_pos);
            // A text running past what is held is longer than a window.
            if (tag < 0 && !atWholeRest())
                fail();
            const qsizetype end = tag < 0 ? m_xml.size() : tag;
            m_text = m_xml.sliced(m_pos, end - m_pos);
            m_textIsRaw = false;
            m_pos = end;
            return Token::text;
        }
        if (const std::optional<Token> token = readMarkup())
            return *token;
    }
}

// At a "<": the element, end tag or CDATA section it starts; nothing for a
// comment or a processing instruction, which are passed over.
std::optional<XmlScanner::Token> XmlScanner::readMarkup()
{
    // A "<" at the very end leaves this null and goes to readStartTag, where readName finds no
    // name and fails.
    const QChar second = m_pos + 1 < m_xml.size() ? m_xml[m_pos + 1] : QChar();
    if (second == u'/')
        return readEndTag();
    if (second == u'?') {
        skipPast(u"?>");
        return std::nullopt;
    }
    if (second != u'!')
        return readStartTag();
    const QStringView rest = m_xml.sliced(m_pos);
    if (rest.startsWith(u"<!--")) {
        skipPast(u"-->");
        return std::nullopt;
    }
    // A DOCTYPE fails here too, so no document can declare entities and decoded needs only the
    // predefined ones.
    if (!rest.startsWith(u"<![CDATA["))
        fail();
    // Skips the 9 characters of the opening; the 3 below are those of "]]>". For "<![CDATA[ab]]>"
    // at 0, start is 9, m_pos becomes 14 and the length is 2.
    const qsizetype start = m_pos + 9;
    skipPast(u"]]>");
    m_text = m_xml.sliced(start, m_pos - 3 - start);
    m_textIsRaw = true;
    return Token::text;
}

XmlScanner::Token XmlScanner::readStartTag()
{
    ++m_pos;
    const QStringView qualified = readName();
    readAttributes();
    if (m_xml.sliced(m_pos).startsWith(u"/>")) {
        m_selfClosed = true;
        ++m_pos;
    } else if (m_pos >= m_xml.size() || m_xml[m_pos] != u'>') {
        fail();
    }
    ++m_pos;
    // The stack keeps the prefix because the end tag must repeat it; a self-closed element is
    // pushed too, and readNext pops it.
    m_open.append({qualified, {}});
    m_name = localName(qualified);
    return Token::startElement;
}

XmlScanner::Token XmlScanner::readEndTag()
{
    m_pos += 2;
    const QStringView qualified = readName();
    skipSpace();
    if (m_pos >= m_xml.size() || m_xml[m_pos] != u'>' || m_open.isEmpty()
        || m_open.last().name != qualified)
        fail();
    ++m_pos;
    m_open.removeLast();
    return Token::endElement;
}

void XmlScanner::readAttributes()
{
    m_attributes.clear();
    for (;;) {
        skipSpace();
        if (m_pos >= m_xml.size() || m_xml[m_pos] == u'>' || m_xml[m_pos] == u'/')
            return;
        const QStringView name = readName();
        skipSpace();
        if (m_pos >= m_xml.size() || m_xml[m_pos] != u'=')
            fail();
        ++m_pos;
        skipSpace();
        if (m_pos >= m_xml.size() || (m_xml[m_pos] != u'"' && m_xml[m_pos] != u'\''))
            fail();
        const QChar quote = m_xml[m_pos++];
        const qsizetype end = m_xml.indexOf(quote, m_pos);
        if (end < 0)
            fail();
        const QStringView value = m_xml.sliced(m_pos, end - m_pos);
        // XML forbids "<" here, which also catches many a missing closing quote.
        if (value.contains(u'<'))
            fail();
        m_attributes.append({localName(name), value});
        m_pos = end + 1;
    }
}

QStringView XmlScanner::readName()
{
    const qsizetype start = m_pos;
    while (m_pos < m_xml.size() && !endsName(m_xml[m_pos]))
        ++m_pos;
    if (m_pos == start)
        fail();
    return m_xml.sliced(start, m_pos - start);
}

// Searches only the held text, so a comment or section running beyond it fails like an
// unterminated one.
void XmlScanner::skipPast(QStringView terminator)
{
    const qsizetype found = m_xml.indexOf(terminator, m_pos);
    if (found < 0)
        fail();
    m_pos = found + terminator.size();
}

void XmlScanner::skipSpace()
{
    while (m_pos < m_xml.size() && isSpace(m_xml[m_pos]))
        ++m_pos;
}

QString XmlScanner::decoded(QStringView raw) const
{
    if (!raw.contains(u'&'))
        return raw.toString();
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'&') {
            text += raw[i];
            continue;
        }
        const qsizetype semicolon = raw.indexOf(u';', i);
        if (semicolon < 0)
            fail();
        const QStringView entity = raw.sliced(i + 1, semicolon - i - 1);
        if (entity == u"lt")
            text += u'<';
        else if (entity == u"gt")
            text += u'>';
        else if (entity == u"amp")
            text += u'&';
        else if (entity == u"quot")
            text += u'"';
        else if (entity == u"apos")
            text += u'\'';
        else if (entity.startsWith(u'#'))
            text += QStringView(QChar::fromUcs4(characterReference(entity.sliced(1))));
        else
            fail();
        // Resuming after the semicolon decodes once only: "&amp;lt;" gives "&lt;", not "<".
        i = semicolon;
    }
    return text;
}

// The character of "&#233;" or "&#xE9;" (given "233" or "xE9"). A decimal
// reference holding hexadecimal letters fails, as does a character XML does
// not allow.
char32_t XmlScanner::characterReference(QStringView digits) const
{
    const bool hexadecimal = digits.startsWith(u'x');
    const QStringView number = hexadecimal ? digits.sliced(1) : digits;
    // Digits are checked first because toUInt would also accept a sign or surrounding spaces.
    const bool wellFormed
        = !number.isEmpty() && std::all_of(number.begin(), number.end(), [&](QChar c) {
              return (c >= u'0' && c <= u'9')
                  || (hexadecimal && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
          });
    bool ok = false;
    // Eight digits fit 32 bits in either base; when the conversion is not tried, ok stays false
    // and the reference fails.
    const uint code
        = wellFormed && number.size() <= 8 ? number.toUInt(&ok, hexadecimal ? 16 : 10) : 0;
    if (!ok || !isXmlCharacter(code))
        fail();
    return code;
}

} // namespace velmor
