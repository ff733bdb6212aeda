/*
 * Keeps two parallel lists in step: the report's Base64 photos, held by reference, and the image
 * address made from each, which is what the rows show.
 */
#include "report_photos_model.h"

#include "stored_image.h"

namespace velmor {

// The list must outlive the model. No address is made here, so a list that already holds photos
// needs a reset() before rows appear.
ReportPhotosModel::ReportPhotosModel(QStringList &photos, QObject *parent)
    : QAbstractListModel(parent)
    , m_photos(photos)
{
}

int ReportPhotosModel::rowCount(const QModelIndex &parent) const
{
    // Counts addresses, not photos: when the owner replaces its list, the view's row count holds
    // until reset().
    return parent.isValid() ? 0 : int(m_sources.size());
}

QVariant ReportPhotosModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != SourceRole)
        return {};
    return m_sources.at(index.row());
}

QHash<int, QByteArray> ReportPhotosModel::roleNames() const
{
    return {{SourceRole, "source"}};
}

QString ReportPhotosModel::sourceAt(int row) const
{
    // A row out of range gives an empty string.
    return m_sources.value(row);
}

void ReportPhotosModel::append(const QString &base64)
{
    const int row = int(m_photos.size());
    beginInsertRows({}, row, row);
    m_photos.append(base64);
    m_sources.append(storedImageAddress(base64));
    endInsertRows();
}

void ReportPhotosModel::removeAt(int row)
{
    if (row < 0 || row >= m_photos.size())
        return;
    beginRemoveRows({}, row, row);
    m_photos.removeAt(row);
    m_sources.removeAt(row);
    endRemoveRows();
}

void ReportPhotosModel::reset()
{
    beginResetModel();
    m_sources.clear();
    for (const QString &photo : std::as_const(m_photos))
        m_sources.append(storedImageAddress(photo));
    endResetModel();
}

} // namespace velmor
