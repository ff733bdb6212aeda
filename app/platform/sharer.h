#pragma once

#include "main.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <memory>

namespace velmor {

class LinkOpener;
class StandardDirs;

// Hands a finished file (a document) to the system so that the person can send
// it on.
class VELMOR_APP_EXPORT Sharer
{
public:
    virtual ~Sharer() = default;
    // Gives a sentence telling the person where the file went, or an empty text
    // when the system's own share window took over. Throws std::runtime_error
    // with the reason when the file cannot be handed over.
    virtual QCoro::Task<QString> share(const QByteArray &bytes, const QString &fileName) = 0;
};

// Where there is no share window: writes the file into the "Velmor" folder of
// the temporary directory, opens that folder in the file manager and says
// where the file is.
class VELMOR_APP_EXPORT FolderSharer : public Sharer
{
public:
    FolderSharer(const StandardDirs &dirs, LinkOpener &links);
    QCoro::Task<QString> share(const QByteArray &bytes, const QString &fileName) override;

private:
    const StandardDirs &m_dirs;
    LinkOpener &m_links;
};

// Writes `bytes` to `fileName` inside `folder` (created if needed), replacing a
// file of that name, and gives the full path. Only the last part of
// `fileName` counts, so a name can never place the file elsewhere. Throws
// std::runtime_error with the reason.
VELMOR_APP_EXPORT QString writeIntoFolder(const QString &folder, const QString &fileName,
                                          const QByteArray &bytes);

// The sharer of this platform: the system's share window on Windows 10 and
// later, the folder elsewhere.
VELMOR_APP_EXPORT std::unique_ptr<Sharer> platformSharer(const StandardDirs &dirs,
                                                         LinkOpener &links);

} // namespace velmor
