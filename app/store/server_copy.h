#pragma once

#include "main.h"
#include "store_address.h"

#include <QString>

#include <functional>

namespace velmor {

// How far a copy to the server is: rows copied out of all.
using CopyProgress = std::function<void(qint64 copied, qint64 total)>;

// What a copy to the server copied, table by table as counted on both sides.
struct CopiedRows
{
    qint64 rows = 0;
    int tables = 0;
};

// Copies the store file at `filePath` into the database of `server`, which
// must hold no data of the program yet (its settings aside, which the file's
// replace): every row of every table as the file was at one moment, with its
// id, sent a batch of rows at a time in one transaction that checks the
// server empty under a lock of its tables and compares the counts of both
// sides before it commits. The server numbers on after the file's last ids,
// those of deleted rows included. The server's tables are made first when
// it has none. Nothing is left on the server when anything fails. Runs on
// the calling thread, a worker's: `progress` is called from there, first
// with no row copied before the server is reached. Throws DbError.
VELMOR_APP_EXPORT CopiedRows copyFileToServer(const QString &filePath, const ServerAddress &server,
                                              const CopyProgress &progress);

} // namespace velmor
