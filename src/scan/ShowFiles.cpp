/*
 * Finds show folders on disk and sorts their files into audio, checksum and text lists by name
 * alone; no file is opened here. Walk goes down the tree: CollectShow gathers a folder together
 * with its disc subfolders and hands back the remaining subfolders, which Walk then visits as
 * possible shows. ListShowFiles uses the same gathering for a single folder and ignores those
 * other subfolders.
 */
#include "scan/ShowFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "scan/ChecksumFile.h"

QString AudioFormatName(const QString& fileName) {
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QStringList known = {
        QStringLiteral("flac"), QStringLiteral("shn"), QStringLiteral("wav"), QStringLiteral("mp3"),
        QStringLiteral("ogg"),  QStringLiteral("m4a"), QStringLiteral("ape")};
    return known.contains(extension) ? extension.toUpper() : QString();
}

bool IsAudioFileName(const QString& fileName) {
    return !AudioFormatName(fileName).isEmpty();
}

bool IsDiscFolderName(const QString& folderName) {
    // Anchored at both ends, so that only the whole name counts: "cd-12" and "Disc 3" match,
    // "d1t01", "disc" and "d100" do not.
    static const QRegularExpression disc(QStringLiteral("^(d|cd|disc|disk)[ _-]?\\d{1,2}$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return disc.match(folderName).hasMatch();
}

namespace {

// One folder's entries, read once.
struct FolderListing {
    QStringList files;
    QStringList folders;  // not links
};

FolderListing ListFolder(const QString& path) {
    FolderListing listing;
    QDirIterator entries(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isDir()) {
            // Only links to folders are dropped; a link to a file is listed like any other file.
            if (!info.isSymLink())
                listing.folders << info.fileName();
        } else {
            listing.files << info.fileName();
        }
    }
    // QDirIterator promises no order, so sorting is what makes the track order and the walk the
    // same on each run.
    listing.files.sort();
    listing.folders.sort();
    return listing;
}

void AddFiles(ShowFiles& show, const QString& prefix, const QStringList& files) {
    // The first test that fits decides, so a file lands in one list at most; other kinds are
    // dropped.
    for (const QString& file : files) {
        if (IsAudioFileName(file))
            show.audio << prefix + file;
        else if (ChecksumKindOf(file))
            show.checksums << prefix + file;
        else if (file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            show.texts << prefix + file;
    }
}

// The show made of `path` and its disc subfolders; the other subfolders go to `others`.
ShowFiles CollectShow(const QString& path, const FolderListing& listing, QStringList* others) {
    ShowFiles show;
    show.folder = path;
    AddFiles(show, QString(), listing.files);
    for (const QString& folder : listing.folders) {
        // Only the files of a disc folder are taken. Folders inside it are neither added to the
        // show nor passed to `others`, so the walk does not enter them.
        if (IsDiscFolderName(folder))
            AddFiles(show, folder + u'/', ListFolder(path + u'/' + folder).files);
        else if (others)
            *others << folder;
    }
    return show;
}

void Walk(const QString& path, QVector<ShowFiles>& shows, const std::atomic_bool* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        return;
    QStringList others;
    ShowFiles show = CollectShow(path, ListFolder(path), &others);
    // A folder without audio is not a show, but its subfolders are still walked, as with a folder
    // that only groups shows by year.
    if (!show.audio.isEmpty())
        shows.append(std::move(show));
    for (const QString& folder : others)
        Walk(path + u'/' + folder, shows, cancel);
}

}  // namespace

ShowFiles ListShowFiles(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return CollectShow(path, ListFolder(path), nullptr);
}

QVector<ShowFiles> FindShowFolders(const QString& root, const std::atomic_bool* cancel) {
    QVector<ShowFiles> shows;
    Walk(QDir::cleanPath(QFileInfo(root).absoluteFilePath()), shows, cancel);
    return shows;
}
