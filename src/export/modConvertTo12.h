#pragma once

#include <QString>

#include "support/BusyPointer.h"

class Dialogs;

// Catalogs of the earlier two-file layout kept the user's own data (formats, seeders, storage
// places, corrections, added listings) in a user file beside the catalog. The conversion merges
// such a pair into one catalog file.

// The copies of the old files a conversion made.
struct ConversionBackups {
    QString catalog, user;
};

// Asks the user, merges the user file into the catalog, keeps copies of both old files in the
// backup folder and leaves the merged catalog at `catalogPath`, the user file removed. The
// merged catalog carries a mark of the user file that went into it: a catalog found with
// that same user file beside it was converted already, and only the leftover user file is
// removed, after asking. True when the merged catalog stands at `catalogPath`; false when the
// user declined, a file could not be read or is not of the expected kind, or a failure was
// reported. Whatever fails, a complete catalog stands at `catalogPath` or in the backup
// folder. `backups`, when given, gets the names of the copies made.
bool ConvertFileTo12(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
                     const QString& programFolder, const BusyPointer& busy = {},
                     ConversionBackups* backups = nullptr);

// Where the copies of the old files of catalogs in the folder of `catalogPath` are kept: a
// folder of its own in the program folder's "Conversion Backup", so that catalogs of one
// name in different folders keep their copies apart. Each conversion's copies have names
// of their own (the catalog's name, the time, and a number within the same second).
QString ConversionBackupFolder(const QString& programFolder, const QString& catalogPath);

// Removes what a conversion that was cut short left beside the catalog.
void RemoveConversionLeftovers(const QString& catalogPath);

// The format named by an old format code: 1 to 10 by their leading numeric value, "0"
// exactly as no format, anything else unchanged.
QString OldFormatName(const QString& code);

// Where conversions of earlier versions wrote the merged catalog before it replaced the old one.
QString ConversionStagingPath(const QString& catalogPath);
