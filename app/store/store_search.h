#pragma once

#include "db.h"
#include "main.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace velmor {

// Gives `connection`, just opened, the SQL function holds(text, search):
// whether `text` holds `search` once both are folded (foldedText), 0 when
// either is NULL. The searches of the store's lists use it, so every
// connection the program opens to its file needs it. Throws DbError when
// SQLite refuses it.
VELMOR_APP_EXPORT void addSearchFunction(const QSqlDatabase &connection);

// The condition "one of `columns` holds `search`" as the lists search: letter
// case and accents aside, each typed character ("%" and "_" too) standing for
// itself. Its values are the search, once for each column.
VELMOR_APP_EXPORT SqlStatement searchCondition(const QStringList &columns, const QString &search);
// Adds searchCondition to a WHERE's `conditions` and `args`; nothing for an
// empty search, which lists everything.
VELMOR_APP_EXPORT void addSearchCondition(QStringList &conditions, QVariantList &args,
                                          const QStringList &columns, const QString &search);

} // namespace velmor
