#pragma once

#include <QString>
#include <functional>

class Dialogs;

// Catalogs of the earlier two-file layout kept the user's own data (formats, seeders, storage
// places, corrections, added listings) in a user file beside the catalog. The conversion merges
// such a pair into one catalog file.

// Switches the busy pointer on (true) and off (false).
using BusyPointer = std::function<void(bool)>;

// Asks the user, merges the user file into the catalog, keeps copies of both old files in the
// "Conversion Backup" folder of the program folder and leaves the merged catalog at
// `catalogPath`, the user file removed. True when the merged catalog stands at `catalogPath`;
// false when the user declined, a file could not be read or is not of the expected kind, or a
// failure was reported. Whatever fails, a complete catalog stands at `catalogPath` or in the
// backup folder.
bool ConvertFileTo12(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
                     const QString& programFolder, const BusyPointer& busy = {});

// The format named by an old format code: 1 to 10 by their leading numeric value, "0"
// exactly as no format, anything else unchanged.
QString OldFormatName(const QString& code);

// Where the merged catalog is written before it replaces the old one.
QString ConversionStagingPath(const QString& catalogPath);
