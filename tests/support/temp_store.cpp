#include "temp_store.h"

#include "db.h"
#include "settings.h"

namespace velmor::test {

TempStore::TempStore()
{
    AppDb::instance().init(m_folder.path());
    Settings::instance().load();
}

TempStore::~TempStore()
{
    AppDb::instance().close();
}

QString TempStore::filePath() const
{
    return m_folder.filePath(QStringLiteral("velmor.db"));
}

QVariant TempStore::scalar(const QString &sql, const QVariantList &args)
{
    const QList<ColumnMap> rows = AppDb::instance().query(sql, args);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().begin()->second;
}

} // namespace velmor::test
