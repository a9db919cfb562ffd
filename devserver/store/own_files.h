#pragma once

#include <QString>

class QFile;

namespace orvane::devserver {

// The service's files hold whole companies: the database, its log, the kept backups and the request bodies on
// their way in are the service's account's alone (files 0600, folders 0700), whatever the umask.

// Makes the folder, the service's alone, when it is missing, its parents as the umask says; an existing one
// is made the service's alone unless `onlyWhenMade`. False when it cannot be made or is no folder.
bool makeOwnFolder(const QString &path, bool onlyWhenMade = false);
// Makes the file the service's alone, when it exists. False when it exists and cannot be.
bool keepToOwner(const QString &path);
// Opens a new file for writing, the service's alone from the moment it is made; fails when it exists.
bool openOwnFile(QFile &file);
// Writes what the file holds through to the disk. False when the disk says it could not.
bool syncToDisk(QFile &file);
// Writes the folder's list of names through to the disk: a file renamed or removed in it stays so after a
// power cut. False when the disk says it could not.
bool syncFolder(const QString &path);

} // namespace orvane::devserver
