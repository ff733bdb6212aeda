#pragma once

#include <QString>

#include <stdexcept>

namespace velmor {

class DbError;

// What the backups do with files: copies and renames that say why they failed,
// and flushes to the disk.
namespace backup {

// The name a copy is written under until it is complete.
extern const QString partialSuffix;
// SQLite's write-ahead log: changes made to a database and not yet folded into
// its file.
extern const QString logSuffix;
// The journal of a transaction of a database that does not use the log: the
// pages as they were before it, which SQLite writes back when it was cut short.
extern const QString journalSuffix;
extern const QString diskFull;

// A failure whose what() is the sentence for the person.
std::runtime_error failure(const QString &text);
// SQLite's SQLITE_FULL: the disk has no room left for what it writes.
bool isDiskFull(const DbError &error);

// A renamed file must be on the disk before its new name is: otherwise a
// power cut after the rename can leave a complete-looking name on a file
// whose content never reached the disk.
void syncToDisk(const QString &path);
// `from` takes the name `to` in one step, replacing any file there.
void replaceFile(const QString &from, const QString &to);
// A database file and the files SQLite keeps beside it.
void removeWithCompanions(const QString &path);
// Copies `from` to `to`, telling apart a file that cannot be read from a copy
// that cannot be written.
void copyFile(const QString &from, const QString &to);

} // namespace backup
} // namespace velmor
