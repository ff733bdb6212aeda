#include "db.h"

#include <QHash>

// The revisions of the records editors keep open, and the row locks that
// make a check against what was read hold until the commit.

namespace velmor {

qint64 AppDb::revision(const QString &table, qint64 id)
{
    const QList<ColumnMap> rows
        = query(QStringLiteral("SELECT revision FROM record_revisions WHERE name = ? AND id = ?"),
                {table, id});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("revision")).toLongLong();
}

bool AppDb::lockRow(const QString &table, qint64 id)
{
    return !query(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(table)
                      + m_dialect->rowLock(),
                  {id})
                .isEmpty();
}

const StaleTexts &staleTexts(const QString &table)
{
    const auto texts = [](const char *modified, const char *deleted) {
        const QString where = QStringLiteral(" sur un autre poste.");
        return StaleTexts {QString::fromUtf8(modified) + where, QString::fromUtf8(deleted) + where};
    };
    static const QHash<QString, StaleTexts> named = {
        {QStringLiteral("quotes"), texts("Ce devis a été modifié", "Ce devis a été supprimé")},
        {QStringLiteral("invoices"),
         texts("Cette facture a été modifiée", "Cette facture a été supprimée")},
        {QStringLiteral("clients"), texts("Ce client a été modifié", "Ce client a été supprimé")},
        {QStringLiteral("products"),
         texts("Cet article a été modifié", "Cet article a été supprimé")},
        {QStringLiteral("sites"), texts("Ce chantier a été modifié", "Ce chantier a été supprimé")},
        {QStringLiteral("site_reports"),
         texts("Ce rapport a été modifié", "Ce rapport a été supprimé")},
        {QStringLiteral("site_tasks"),
         texts("Cette tâche a été modifiée", "Cette tâche a été supprimée")},
        {QStringLiteral("site_expenses"),
         texts("Cette dépense a été modifiée", "Cette dépense a été supprimée")},
    };
    static const StaleTexts any
        = texts("Cet enregistrement a été modifié", "Cet enregistrement a été supprimé");
    const auto found = named.find(table);
    return found == named.end() ? any : *found;
}

qint64 AppDb::countSave(const QString &table, qint64 id, const qint64 *seen)
{
    const StaleTexts &texts = staleTexts(table);
    // Locked first: a delete made meanwhile elsewhere waits for this save,
    // or this save sees the row gone.
    if (!lockRow(table, id))
        throw StaleRecord(texts.deleted);
    // Counted and read in one statement; the row stays locked to the end of
    // the transaction, so a save made meanwhile elsewhere waits, then counts.
    const qint64 counted
        = query(QStringLiteral("INSERT INTO record_revisions (name, id, revision) VALUES (?, ?, 1) "
                               "ON CONFLICT (name, id) DO UPDATE SET revision = "
                               "record_revisions.revision + 1 RETURNING revision"),
                {table, id})
              .first()
              .value(QStringLiteral("revision"))
              .toLongLong();
    if (seen && counted - 1 != *seen)
        throw StaleRecord(texts.modified);
    return counted;
}

} // namespace velmor
