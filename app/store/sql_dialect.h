#pragma once

#include "main.h"
#include "store_address.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

class AppDb;
class RowReader;

// What a connection is for: the store's own, which makes the file when there
// is none; a worker's that writes into the store; a worker's that only reads.
enum class Access { store, write, read };

// Everything the store says differently to SQLite and to PostgreSQL, in one
// place; the store's queries are otherwise the same on both engines. Both
// take INSERT … RETURNING id, ON CONFLICT … DO UPDATE and the search
// function holds(text, search), which each engine gets its own way.
class VELMOR_APP_EXPORT SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect &of(StoreEngine engine);

    virtual StoreEngine engine() const = 0;

    // Opens a connection named `name` to `address`, ready for the store's
    // statements. Throws DbError, with nothing left behind, when it cannot.
    QSqlDatabase open(const QString &name, const StoreAddress &address, Access access) const;
    // Closes the connection and forgets its name.
    static void close(QSqlDatabase &connection);

    // Statements for the store's own connection, run once it is open.
    virtual QStringList storeSettings() const { return {}; }

    // A CREATE TABLE written with the file's column types, in this engine's.
    virtual QString definition(const QString &fileDefinition) const { return fileDefinition; }

    // `expression` as the lists sort and page texts: letter case aside.
    virtual QString caseless(const QString &expression) const = 0;
    // Ends a SELECT of rows the transaction will change: they stay locked
    // until it ends (the whole store is already locked on SQLite).
    virtual QString rowLock() const { return {}; }

    // Tells the other workstations, through `connection`, that `tables`
    // changed, in one announcement when the transaction commits (at once
    // outside one). Nothing to tell on a file.
    virtual void announce(RowReader &, const QStringList &) const { }
    // The channel of those announcements, which the store listens to.
    static constexpr const char *changesChannel = "velmor_changes";
    // Whether the connection is gone (the server stopped or restarted, the
    // network cut, a transaction left idle too long), after `error` when a
    // statement failed.
    virtual bool lost(const QSqlDatabase &, const QSqlError & = {}) const { return false; }
    // Whether the server closed `connection` while it was idle (a restart):
    // reads what the server sent meanwhile, without waiting. Only between
    // statements.
    virtual bool closedByServer(QSqlDatabase &) const { return false; }
    // Whether the server at `address` accepts connections now, asked without
    // opening one: safe on any thread. Always on a file.
    virtual bool answers(const StoreAddress &) const { return true; }
    // What a statement that gave up waiting says to the person, instead of
    // the engine's words: another connection holding what it needs, a server
    // that did not answer in time. None for any other failure.
    virtual std::optional<QString> gaveUp(const QSqlError &) const { return std::nullopt; }
    // The store's tables, for telling every list to read itself again.
    virtual QStringList tables(AppDb &db) const = 0;

    // Whether `sql` can be prepared once and kept; the others are run as
    // they come (PostgreSQL prepares only queries and row changes).
    virtual bool preparable(const QString &) const { return true; }

    // The BEGIN of a transaction that will write: it waits for the other
    // writers before it reads.
    virtual QString beginWrite() const = 0;
    // Starts the transaction of an upgrade: one process at a time, the
    // others waiting until it commits, however long it takes.
    virtual void beginUpgrade(AppDb &db) const = 0;

    // The version of the file's own tables (0: none yet); the tables the
    // program adds keep a version of their own.
    virtual int schemaVersion(AppDb &db) const = 0;
    virtual void setSchemaVersion(AppDb &db, int version) const = 0;
    virtual bool hasTable(AppDb &db, const QString &table) const = 0;

    // Made once with the tables: what the engine needs besides them.
    virtual void createEngineObjects(AppDb &) const { }
    // The functions among those, made again in place when an upgrade
    // changes them.
    virtual void replaceFunctions(AppDb &) const { }

protected:
    virtual QString driver() const = 0;
    // Where and how `connection`, not yet open, connects.
    virtual void aim(QSqlDatabase &connection, const StoreAddress &address,
                     Access access) const = 0;
    // What a connection needs once open (the search function, read-only mode).
    virtual void prepare(QSqlDatabase &connection, Access access) const = 0;
};

} // namespace velmor
