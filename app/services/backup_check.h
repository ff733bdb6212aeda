#pragma once

#include "backup_service.h"

#include <QString>

namespace velmor {

class RowReader;

// What tells a backup the program can use from any other file.
namespace backup {

// What the store `reader` reads holds, once it is whole and of a version
// this program knows. Throws BackupRefused otherwise.
BackupContents contentsOf(RowReader &reader);

// Folds the log beside `file` into it, or rolls back the transaction its
// journal holds, through a connection that may write (a read-only one ignores
// a log without its index), and leaves the file standing alone. Throws
// BackupRefused when SQLite cannot read it.
void foldPendingChanges(const QString &file);
// Opens `file` as the program opens its store, upgrades included, reads its
// settings, and checks that every table and column the program reads is
// there: a file that passes can take the store's place. Throws BackupRefused,
// or says the disk is full.
void openAsTheStore(const QString &file);

} // namespace backup
} // namespace velmor
