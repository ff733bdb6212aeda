#pragma once

#include "main.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <string_view>

namespace velmor {

// A text as every search of the program compares it: each letter without its
// accents or other marks and in one case, the ligatures œ and æ written out
// ("oe", "ae"), the typographic apostrophe as the typed one, and the other
// compatibility forms as their plain characters ("²" as "2", a non-breaking
// space as a space). "Société", "SOCIÉTÉ" and "societe" fold alike, and a
// search finds a text when the folded text holds the folded search, every
// character of which ("%" and "_" too) stands for itself.
VELMOR_APP_EXPORT QString foldedText(QStringView text);

// The texts of `texts` that hold `search` once both are folded, in their order.
VELMOR_APP_EXPORT QStringList textsHolding(const QStringList &texts, const QString &search);

// The same for UTF-8 bytes, written over `folded`: how the store's SQL
// function holds() compares. A byte that is not part of a UTF-8 character is kept
// as it is.
VELMOR_APP_EXPORT void foldUtf8(std::string_view text, std::string &folded);

} // namespace velmor
