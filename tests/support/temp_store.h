#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace velmor::test {

// A fresh store for one test: AppDb opened on velmor.db in a temporary folder
// and the settings loaded (so seeded). Closed and removed at the end.
class TempStore
{
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore &) = delete;
    TempStore &operator=(const TempStore &) = delete;

    QString folder() const { return m_folder.path(); }
    QString filePath() const;

    // The first column of the first row of `sql`, run on the open store.
    static QVariant scalar(const QString &sql, const QVariantList &args = {});

private:
    QTemporaryDir m_folder;
};

} // namespace velmor::test
