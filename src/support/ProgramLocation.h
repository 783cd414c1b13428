#pragma once

#include <QString>

// Where the program keeps its files: the settings file, formats.ini, the Formats icons, the
// help file, the catalogs the picker offers, error logs and conversion backups.
struct ProgramLocation {
    QString folder;
    // The executable's own folder (a portable copy, or the build's folder).
    bool portable = false;
    // The per-user folder was created on this start and seeded with the installed files.
    bool firstStart = false;
};

// The executable's folder when it holds the program's files and can be written; otherwise
// the per-user folder `userFolder`, created and seeded from `installedFolder` (the installed
// formats.ini, Formats icons, help file and sample catalog) without replacing any file the
// user has already.
ProgramLocation ResolveProgramLocation(const QString& exeFolder, const QString& installedFolder,
                                       const QString& userFolder);

// The folder of the installed defaults for an executable in `exeFolder` (<prefix>/bin).
QString InstalledDataFolder(const QString& exeFolder);

// The program folder of this program's executables (the window and the command-line tool
// find the same one): the executable's folder, or the per-user data folder seeded from the
// installed defaults. Needs the application's name set to "Tapeshelf" first.
ProgramLocation ResolveThisProgramLocation();
