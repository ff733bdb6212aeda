#include "store_search.h"

#include "text_fold.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace velmor {

namespace {

std::string_view textOf(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return {bytes, std::size_t(sqlite3_value_bytes(value))};
}

void deleteText(void *text)
{
    delete static_cast<std::string *>(text);
}

// holds(text, search). The search is the same for every row of a statement:
// it is folded once and kept with the statement, and each row folds its text
// into a buffer of the thread's, so that a row allocates nothing.
void holds(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL
        || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto *search = static_cast<const std::string *>(sqlite3_get_auxdata(context, 1));
    std::string foldedSearch;
    if (!search) {
        foldUtf8(textOf(arguments[1]), foldedSearch);
        // SQLite may drop what it is given to keep at once: this row uses its own.
        sqlite3_set_auxdata(context, 1, new std::string(foldedSearch), &deleteText);
        search = &foldedSearch;
    }
    thread_local std::string folded;
    foldUtf8(textOf(arguments[0]), folded);
    sqlite3_result_int(context, std::string_view(folded).find(*search) != std::string_view::npos);
}

} // namespace

void addSearchFunction(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver()->handle();
    sqlite3 *database = nullptr;
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        database = *static_cast<sqlite3 *const *>(handle.constData());
    if (!database)
        throw DbError(QStringLiteral("La connexion à la base de données n'est pas une connexion "
                                     "SQLite ouverte."));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(database, "holds", 2, flags, nullptr, &holds, nullptr, nullptr,
                                   nullptr)
        != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(database)));
}

SqlStatement searchCondition(const QStringList &columns, const QString &search)
{
    QStringList holding;
    QVariantList args;
    for (const QString &column : columns) {
        holding << QStringLiteral("holds(%1, ?)").arg(column);
        args << search;
    }
    return {QLatin1Char('(') + holding.join(QStringLiteral(" OR ")) + QLatin1Char(')'), args};
}

void addSearchCondition(QStringList &conditions, QVariantList &args, const QStringList &columns,
                        const QString &search)
{
    if (search.isEmpty())
        return;
    const SqlStatement holds = searchCondition(columns, search);
    conditions << holds.sql;
    args << holds.args;
}

} // namespace velmor
