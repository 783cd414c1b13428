/*
 * Chooses the folder the program works from: the executable's own if it holds program files and
 * can be written to, otherwise a user folder filled from the installed one. Filling skips files
 * that already exist, so it can run at every such start, adding what is missing and keeping the
 * user's changes.
 */
#include "support/ProgramLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "support/modGlobal.h"

namespace {

bool HoldsProgramFiles(const QString& folder) {
    return QFileInfo(InFolder(folder, QStringLiteral("formats.ini"))).isFile() ||
           QFileInfo(InFolder(folder, QStringLiteral("Formats"))).isDir();
}

bool Writable(const QString& folder) {
    // Asking the file system is the only sure test (permissions, read-only mounts).
    QFile probe(InFolder(folder, QStringLiteral(".tapeshelf-write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

void CopyIfMissing(const QString& from, const QString& to) {
    if (QFileInfo(from).isFile() && !QFileInfo::exists(to)) {
        QFile::copy(from, to);
        // QFile::copy carries the source's permissions over, so a read-only installed file would
        // give a copy the user cannot edit.
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

// Copies the files directly in the installed folder and in its Formats folder; other subfolders
// are passed over. A file the user deleted comes back at the next call.
void Seed(const QString& installed, const QString& user) {
    for (const QString& name : QDir(installed).entryList(QDir::Files))
        CopyIfMissing(InFolder(installed, name), InFolder(user, name));
    const QString formats = InFolder(installed, QStringLiteral("Formats"));
    if (!QFileInfo(formats).isDir())
        return;
    const QString userFormats = InFolder(user, QStringLiteral("Formats"));
    QDir().mkpath(userFormats);
    for (const QString& name : QDir(formats).entryList(QDir::Files))
        CopyIfMissing(InFolder(formats, name), InFolder(userFormats, name));
}

}  // namespace

ProgramLocation ResolveProgramLocation(const QString& exeFolder, const QString& installedFolder,
                                       const QString& userFolder) {
    if (HoldsProgramFiles(exeFolder) && Writable(exeFolder))
        return ProgramLocation{exeFolder, true, false};
    // Must be worked out before the next two lines, which create and fill the folder. An existing
    // but empty folder also counts as a first start.
    const bool firstStart = !QFileInfo(userFolder).isDir() || QDir(userFolder).isEmpty();
    QDir().mkpath(userFolder);
    Seed(installedFolder, userFolder);
    return ProgramLocation{userFolder, false, firstStart};
}

QString InstalledDataFolder(const QString& exeFolder) {
    // For /usr/bin this gives /usr/share/tapeshelf; cleanPath resolves the ".." in the text alone,
    // without following symbolic links.
    return QDir::cleanPath(exeFolder + QStringLiteral("/../share/tapeshelf"));
}

ProgramLocation ResolveThisProgramLocation() {
    const QString exeFolder = QCoreApplication::applicationDirPath();
    return ResolveProgramLocation(
        exeFolder, InstalledDataFolder(exeFolder),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
