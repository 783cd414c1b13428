/*
 * Keeps earlier versions of a catalog file as dated files in a folder of its own, and lists,
 * counts and thins them out. There is no index: time and number live in the file names alone, so
 * the code that builds a name and the pattern that reads it back must change together. A save
 * makes its backup first and prunes only once that succeeded, so a failed backup costs no older
 * one.
 */
#include "session/BackupStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "support/Dialogs.h"
#include "support/modGlobal.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTakenFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");
// Ends the name of a backup that is being removed.
const QString kSetAside = QStringLiteral(".removing");
// Far more than a second's worth of saves; stops the search for a free name all the same.
constexpr int kMostPerName = 10000;

// The canonical path resolves links, so two routes to one file give the same text to hash. It is
// empty for a file that does not exist; the cleaned absolute path then stands in.
QString FullPath(const QString& path) {
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

QString BackupName(const QString& catalogName, const QDateTime& taken, int number) {
    QString name = catalogName + QLatin1Char(' ') + taken.toString(kTakenFormat);
    if (number > 1)
        name += QStringLiteral(" (%1)").arg(number);
    return name + QStringLiteral(".xml");
}

// A hard link costs no space and no time; the safe replace puts the new file in place of the
// path, so the link keeps the old content. A copy serves where links are not to be had (the
// backup folder on another file system, or a file system without them).
bool LinkOrCopy(const QString& from, const QString& to, bool* taken, QString* error) {
    *taken = false;
#ifdef Q_OS_UNIX
    // The system call refuses an existing target, so testing the name and claiming it are one
    // step.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Only this error means that the name is in use; any other falls through to the copy.
    if (errno == EEXIST) {
        *taken = true;
        return false;
    }
#endif
    if (QFileInfo::exists(to)) {
        *taken = true;
        return false;
    }
    // QFile::copy does not overwrite either. Looking for the target again after a failure finds a
    // name that was taken since the check above.
    QFile source(from);
    if (source.copy(to))
        return true;
    *taken = QFileInfo::exists(to);
    *error = source.errorString();
    return false;
}

struct NamedBackup {
    QString fileName;
    QDateTime taken;
    int number = 1;
};

// Escaping the catalog name lets one such as "Shows (1)" match literally instead of as a group.
QVector<NamedBackup> BackupsIn(const QString& folder, const QString& catalogName) {
    const QRegularExpression pattern(
        QStringLiteral(
            "^%1 (\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d)(?: \\((\\d+)\\))?\\.xml$")
            .arg(QRegularExpression::escape(catalogName)));
    QVector<NamedBackup> backups;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        // The pattern checks digits only; a month 13 passes it and is dropped here.
        const QDateTime taken = QDateTime::fromString(match.captured(1), kTakenFormat);
        if (!taken.isValid())
            continue;
        backups.append({name, taken, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    // Newest first, which prune relies on. Within one second the higher number is the later
    // backup, and comparing numbers puts (10) before (9), as comparing names would not.
    std::sort(backups.begin(), backups.end(), [](const NamedBackup& a, const NamedBackup& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.number > b.number;
    });
    return backups;
}

}  // namespace

BackupStore::BackupStore(const QString& programFolder)
    : root_(InFolder(programFolder, QStringLiteral("Backups"))) {}

QString BackupStore::folderFor(const QString& catalogPath) const {
    // The hash covers the full path, so a catalog that is moved or renamed gets another folder and
    // its earlier backups are no longer listed for it.
    const QByteArray hash =
        QCryptographicHash::hash(FullPath(catalogPath).toUtf8(), QCryptographicHash::Sha1);
    return InFolder(root_, FileTitle(catalogPath, false) + QLatin1Char(' ') +
                               QString::fromLatin1(hash.toHex().left(8)));
}

bool BackupStore::backUp(const QString& catalogPath, const QDateTime& now, QString* backupPath,
                         QString* error) const {
    QString reason;
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (backupPath)
        backupPath->clear();
    // A first save has nothing to keep. This counts as success, so BackUpBeforeSave asks no
    // question.
    if (!QFileInfo(catalogPath).isFile())
        return true;
    const QString folder = folderFor(catalogPath);
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("The folder %1 could not be created.")
                          .arg(QDir::toNativeSeparators(folder)));
    const QString catalogName = FileTitle(catalogPath, false);
    // Only a taken name leads to another round: a second save within the same second fails at 1
    // and gets 2. Other errors end the loop at once.
    for (int number = 1; number <= kMostPerName; ++number) {
        const QString path = InFolder(folder, BackupName(catalogName, now, number));
        bool nameTaken = false;
        if (LinkOrCopy(catalogPath, path, &nameTaken, &reason)) {
            if (backupPath)
                *backupPath = path;
            return true;
        }
        if (!nameTaken)
            return failed(reason);
    }
    return failed(QStringLiteral("Every name for a backup of this second is taken."));
}

QVector<BackupStore::Backup> BackupStore::list(const QString& catalogPath,
                                               bool withListings) const {
    const QString folder = folderFor(catalogPath);
    QVector<Backup> backups;
    for (const NamedBackup& named : BackupsIn(folder, FileTitle(catalogPath, false))) {
        Backup backup;
        backup.path = InFolder(folder, named.fileName);
        backup.taken = named.taken;
        backup.size = QFileInfo(backup.path).size();
        // Without this the count stays -1, the same value an unreadable file gives.
        if (withListings)
            backup.listings = CountListings(backup.path);
        backups.append(backup);
    }
    return backups;
}

void BackupStore::prune(const QString& catalogPath, int keep, QStringList* setAside) const {
    const QString folder = folderFor(catalogPath);
    const QVector<NamedBackup> backups = BackupsIn(folder, FileTitle(catalogPath, false));
    if (!setAside) {
        for (int i = std::max(1, keep); i < backups.size(); ++i)
            QFile::remove(InFolder(folder, backups[i].fileName));
        return;
    }
    // Renamed, the backups leave the list at once, under names no backup has.
    for (const QString& name :
         QDir(folder).entryList({QLatin1Char('*') + kSetAside}, QDir::Files | QDir::Hidden))
        *setAside << InFolder(folder, name);
    // Runs after the search for leftovers, or the files renamed here would be added twice. With
    // `keep` 3 and five backups, indexes 3 and 4 go, the two oldest; a `keep` of 0 still spares
    // index 0.
    for (int i = std::max(1, keep); i < backups.size(); ++i) {
        const QString path = InFolder(folder, backups[i].fileName);
        const QString aside = InFolder(folder, QLatin1Char('.') + backups[i].fileName + kSetAside);
        if (QFile::rename(path, aside))
            *setAside << aside;
        else
            QFile::remove(path);
    }
}

int CountListings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The parsed document points into this buffer, so the buffer is declared first and destroyed
    // last.
    QByteArray bytes = file.readAll();
    pugi::xml_document document;
    // Only the elements' names are needed: no attributes, no texts. Parsed where it was read:
    // a backup may be hundreds of megabytes.
    if (!document.load_buffer_inplace(bytes.data(), size_t(bytes.size()), pugi::parse_minimal))
        return -1;
    const pugi::xml_node catalog = document.document_element();
    if (std::strcmp(catalog.name(), "Catalog") != 0)
        return -1;
    int listings = 0;
    // Counts direct children of the root only; an Item nested deeper is not a listing.
    for (pugi::xml_node item = catalog.child("Item"); item; item = item.next_sibling("Item"))
        ++listings;
    return listings;
}

bool BackUpBeforeSave(const BackupStore& store, const QString& catalogPath, int keep,
                      const QDateTime& now, Dialogs& dialogs, QStringList* setAside) {
    QString error;
    if (store.backUp(catalogPath, now, nullptr, &error)) {
        store.prune(catalogPath, keep, setAside);
        return true;
    }
    const QString text = QStringLiteral("No backup of %1 could be made in %2:")
                             .arg(QDir::toNativeSeparators(catalogPath),
                                  QDir::toNativeSeparators(store.folderFor(catalogPath))) +
                         kCrLf + kCrLf + error + kCrLf + kCrLf +
                         QStringLiteral("Save anyway, without keeping the file it replaces?");
    // Any answer but Yes returns false, and CatalogSession::save then stops before writing.
    return dialogs.message(text, QStringLiteral("Save"), MsgButtons::YesNo, MsgIcon::Exclamation) ==
           MsgAnswer::Yes;
}
