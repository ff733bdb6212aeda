#pragma once

#include "main.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// The photos of a report as the editor shows them: one row per photo, in the
// report's order. It reads and changes the report's own list (Base64 texts),
// inserting and removing rows so that the other thumbnails stay as they are.
class VELMOR_APP_EXPORT ReportPhotosModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by ReportEditController")
public:
    enum Role {
        // The photo as an image address; empty when it is not a readable image.
        SourceRole = Qt::UserRole + 1,
    };

    ReportPhotosModel(QStringList &photos, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString sourceAt(int row) const;
    void append(const QString &base64);
    void removeAt(int row);
    // The report's list was replaced as a whole.
    void reset();

private:
    QStringList &m_photos;
    // The image address of each photo, made once per photo: decoding a
    // picture of several megabytes on every redraw would be felt.
    QStringList m_sources;
};

} // namespace velmor
