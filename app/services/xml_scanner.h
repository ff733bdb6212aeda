#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>

namespace velmor {

// XML that is not well-formed, at `line` (from 1).
struct XmlError
{
    qsizetype line;
};

// Reads the XML parts of a workbook forward, element by element: local names
// (prefixes dropped), attributes, and text with the five named entities,
// character references and CDATA sections decoded. Comments and processing
// instructions are passed over. A document type declaration (a workbook has
// none, and its entities could expand without end), an unknown entity, a bad
// character reference or an unbalanced tag throws XmlError.
//
// Qt's QXmlStreamReader does the same several times slower, which a
// catalogue of some thousand rows feels; a workbook needs only this much XML.
class XmlScanner
{
public:
    // Gives the next piece of a document, an empty text at its end.
    using Source = std::function<QString()>;
    // How much of a document read from a Source is held at a time. A tag or a
    // text between tags longer than this fails: a spreadsheet cell holds at
    // most 32 767 characters.
    static constexpr qsizetype window = 1 << 20;

    // Reads the whole document `xml`, which outlives the scanner.
    explicit XmlScanner(QStringView xml)
        : m_xml(xml)
    {
    }
    // Reads the document piece by piece as `source` gives it, holding about
    // two windows of it, so that a large part is never in memory whole.
    explicit XmlScanner(Source source)
        : m_source(std::move(source))
    {
    }

    // Moves to the next start element anywhere after the current position;
    // false at the end of the document.
    bool nextStartElement();
    // Moves to the next start element inside the current element; false once
    // the current element has ended.
    bool readNextStartElement();
    // The text inside the current element, that of its children included; the
    // element has then ended.
    QString readElementText();
    // Passes over the rest of the current element.
    void skipCurrentElement();

    // The local name of the current element.
    QStringView name() const { return m_name; }
    // The value of the current element's attribute of that local name; an
    // empty text when it has none.
    QString attribute(QStringView localName) const;

    // Fails at the current position.
    [[noreturn]] void fail() const;

private:
    enum class Token { startElement, endElement, text, end };
    // An open element's qualified name: a view of the document, or of `kept`
    // once the part of the document holding it has been dropped.
    struct OpenElement
    {
        QStringView name;
        QString kept;
    };

    // Whether the text after the current position is all there is.
    bool atWholeRest() const { return !m_source; }
    // Drops what has been read and takes more from the source, between tokens.
    void refill();
    Token readNext();
    std::optional<Token> readMarkup();
    Token readStartTag();
    Token readEndTag();
    void readAttributes();
    QStringView readName();
    void skipPast(QStringView terminator);
    void skipSpace();
    QString decoded(QStringView raw) const;
    char32_t characterReference(QStringView digits) const;

    Source m_source; // none once the source has given everything
    QString m_held;  // what is held of a document read from a source
    QStringView m_xml;
    qsizetype m_pos = 0;
    // The lines of the document dropped before m_xml, for the error's line.
    qsizetype m_linesDropped = 0;
    // The open elements, innermost last.
    QList<OpenElement> m_open;
    bool m_selfClosed = false;
    QStringView m_name;
    QList<std::pair<QStringView, QStringView>> m_attributes;
    QStringView m_text;
    // A CDATA section's text, which holds no references.
    bool m_textIsRaw = false;
};

} // namespace velmor
