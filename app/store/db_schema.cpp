#include "db.h"

#include "invoice_db.h"
#include "site_db.h"

// The store's tables as this program writes them, and the steps that bring
// a store written by an older program to them.

namespace velmor {

namespace {

const QStringList quoteSchema = {
    QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"),
    QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "remote_id TEXT UNIQUE, name TEXT, reference TEXT, category TEXT, "
                   "unit TEXT, price REAL, currency TEXT)"),
    QStringLiteral("CREATE TABLE clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                   "phone TEXT, email TEXT, address TEXT)"),
    QStringLiteral("CREATE TABLE quotes (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, "
                   "date TEXT, validity_days INTEGER, client_id INTEGER, client_name TEXT, "
                   "client_phone TEXT, client_email TEXT, client_address TEXT, subject TEXT, "
                   "currency TEXT, discount_percent REAL, tax_percent REAL, "
                   "labor_mode TEXT DEFAULT 'percent', labor_value REAL DEFAULT 0, "
                   "contingency_mode TEXT DEFAULT 'percent', contingency_value REAL DEFAULT 0, "
                   "discount_mode TEXT DEFAULT 'percent', notes TEXT, status TEXT, "
                   "client_signature TEXT, updated_at TEXT)"),
    QStringLiteral("CREATE TABLE quote_items (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "quote_id INTEGER, position INTEGER, kind TEXT, designation TEXT, unit TEXT, "
                   "qty REAL, unit_price REAL, product_remote_id TEXT)"),
    QStringLiteral("CREATE INDEX idx_items_quote ON quote_items(quote_id)"),
};

// The columns that version 2 added to the quotes of version 1, in their order.
const QStringList version2Columns = {
    QStringLiteral("labor_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("labor_value REAL DEFAULT 0"),
    QStringLiteral("contingency_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("contingency_value REAL DEFAULT 0"),
    QStringLiteral("discount_mode TEXT DEFAULT 'percent'"),
};

// How a refusal names the versions of a store written by a newer program:
// the store's, then this program's.
const QString newerSchema = QStringLiteral("schéma %1, celle-ci connaît le %2");
const QString newerAddedTables
    = QStringLiteral("version %1 des tables ajoutées, celle-ci connaît la %2");

// A store whose version `found` is above the `known` one was written by a
// newer program: this one does not know what its tables hold and writes
// nothing into them.
void refuseNewer(const QString &versions, int found, int known)
{
    if (found <= known)
        return;
    throw DbError(QStringLiteral("Cette base a été enregistrée par une version plus récente du "
                                 "programme (%1) : mettez à jour Velmor Devis sur ce poste pour "
                                 "l'ouvrir.")
                      .arg(versions.arg(found).arg(known)));
}

} // namespace

void AppDb::migrate()
{
    const int found = m_dialect->schemaVersion(*this);
    // Only the versions this program wrote get steps; a store written by a
    // newer program is refused untouched, before any step of either version:
    // this one does not know its tables.
    refuseNewer(newerSchema, found, schemaVersion);
    refuseNewer(newerAddedTables, addedVersion(), addedTablesVersion);
    if (found < 0 || found == schemaVersion)
        return;
    upgradeTransaction([&] {
        // Read again under the lock: another process may have upgraded meanwhile.
        const int locked = m_dialect->schemaVersion(*this);
        refuseNewer(newerSchema, locked, schemaVersion);
        if (locked == schemaVersion)
            return;
        runSteps(locked);
        m_dialect->setSchemaVersion(*this, schemaVersion);
    });
}

int AppDb::addedVersion()
{
    if (!m_dialect->hasTable(*this, QStringLiteral("added_tables")))
        return 0;
    const QList<ColumnMap> rows = query(QStringLiteral("SELECT version FROM added_tables"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("version")).toInt();
}

void AppDb::migrateAddedTables()
{
    const int before = addedVersion();
    refuseNewer(newerAddedTables, before, addedTablesVersion);
    if (before == addedTablesVersion)
        return;
    upgradeTransaction([&] {
        // Read again under the lock: another process may have upgraded meanwhile.
        const int found = addedVersion();
        refuseNewer(newerAddedTables, found, addedTablesVersion);
        if (found == addedTablesVersion)
            return;
        if (!m_dialect->hasTable(*this, QStringLiteral("added_tables")))
            define(QStringLiteral("CREATE TABLE added_tables (version INTEGER NOT NULL)"));
        if (found < 1)
            createInvoiceTables(*this);
        if (found < 2)
            addInvoiceIndexes(*this);
        // The saves of each record an editor keeps open, for telling a save
        // made meanwhile on another workstation.
        if (found < 3)
            define(QStringLiteral("CREATE TABLE record_revisions (name TEXT NOT NULL, "
                                  "id INTEGER NOT NULL, revision INTEGER NOT NULL, "
                                  "PRIMARY KEY (name, id))"));
        if (found < 4)
            addInvoiceTaxColumns(*this);
        // The search's fold names the schema of what it calls, so that a
        // server's dump is restored with its search indexes.
        if (found < 5)
            m_dialect->replaceFunctions(*this);
        execute(QStringLiteral("DELETE FROM added_tables"));
        execute(QStringLiteral("INSERT INTO added_tables (version) VALUES (?)"),
                {addedTablesVersion});
    });
}

void AppDb::runSteps(int fromVersion)
{
    if (fromVersion == 0)
        createTables();
    else if (fromVersion < schemaVersion)
        upgrade(fromVersion);
}

void AppDb::createTables()
{
    for (const QString &statement : quoteSchema)
        define(statement);
    createSiteTables(*this);
    m_dialect->createEngineObjects(*this);
}

void AppDb::upgrade(int fromVersion)
{
    if (fromVersion < 2) {
        for (const QString &column : version2Columns)
            execute(QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + column);
    }
    createSiteTables(*this);
}

} // namespace velmor
