/*
 * Builds a listing's fields for each show from three sources: the folder's name, its info file and
 * its audio files. ReadShow settles which source wins for each field and notes what stayed empty.
 * ScanFolderTree first walks the tree to collect the folders, then runs ReadShow on them in worker
 * threads and returns the finished shows in walk order.
 */
#include "scan/ShowReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>

#include "scan/FlacStream.h"
#include "scan/FolderNameReader.h"
#include "scan/FolderWork.h"
#include "scan/InfoFileReader.h"
#include "scan/TextFileDecoding.h"
#include "support/TextEncoding.h"

namespace {

// The format most of the audio files have; the folder name settles a mix it names.
QString ShowFormat(const QStringList& audio, const QString& named) {
    QHash<QString, int> counts;
    for (const QString& file : audio)
        ++counts[AudioFormatName(file)];
    // With 10 FLAC and 2 MP3 files, a folder name that says MP3 gives MP3, while one that says SHN
    // gives FLAC. When all files share one format, the name is not consulted.
    if (counts.size() > 1 && counts.contains(named))
        return named;
    QString format;
    int most = 0;
    for (const QString& file : audio) {  // in file order, so that a tie is always settled alike
        const QString name = AudioFormatName(file);
        if (counts.value(name) > most) {
            format = name;
            most = counts.value(name);
        }
    }
    return format;
}

// Whole minutes of all files, when every file is a FLAC file whose length is known.
QString TotalMinutes(const QString& folder, const QStringList& audio) {
    double seconds = 0;
    for (const QString& file : audio) {
        if (AudioFormatName(file) != u"FLAC")
            return QString();
        const std::optional<FlacStreamInfo> info = ReadFlacStreamInfo(folder + u'/' + file);
        // In a FLAC header 0 total samples means the length is unknown. One such file empties the
        // whole result, since a sum without it would be too short.
        if (!info || info->totalSamples == 0 || info->sampleRate == 0)
            return QString();
        seconds += info->seconds();
    }
    // Rounded to the nearest minute but at least 1: 4530 seconds are 75.5 minutes and give "76",
    // 20 seconds give "1".
    return QString::number(std::max<qint64>(1, std::llround(seconds / 60.0)));
}

InfoFileFields ReadInfo(const QString& path) {
    QFile file(path);
    // Info files are a few kilobytes; a large .txt is something else.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return {};
    return ReadInfoFile(DecodeText(file.readAll()));
}

}  // namespace

ScannedShow ReadShow(const ShowFiles& files) {
    ScannedShow show;
    show.folder = files.folder;
    const QString folderName = QFileInfo(files.folder).fileName();
    const FolderNameFields named = ReadFolderName(folderName);
    const QString infoFile = ChooseInfoFile(folderName, files.texts);
    const InfoFileFields info =
        infoFile.isEmpty() ? InfoFileFields() : ReadInfo(files.folder + u'/' + infoFile);

    show.date = named.date;
    // The folder name's date comes first. The info file's date only fills a gap, and only when day
    // and month cannot be mistaken for each other.
    if (show.date.isEmpty() && info.dateIsCertain)
        show.date = info.date;
    // For the venue it is the other way round: the info file goes before the folder name.
    show.venue = info.venue.isEmpty() ? named.venue : info.venue;
    show.source = named.source;
    show.seeder = named.seeder;
    show.format = ShowFormat(files.audio, named.format);
    show.length = TotalMinutes(files.folder, files.audio);
    show.trackCount = files.audio.size();
    show.setList = info.setList;
    QStringList notes;
    if (!named.showNumber.isEmpty())
        notes << QStringLiteral("etree show ") + named.showNumber;
    if (!info.notes.isEmpty())
        notes << info.notes;
    show.notes = notes.join(QStringLiteral("\r\n"));

    if (show.date.isEmpty())
        show.unread << QStringLiteral("date");
    if (show.venue.isEmpty())
        show.unread << QStringLiteral("venue");
    if (show.source.isEmpty())
        show.unread << QStringLiteral("source");
    if (show.length.isEmpty())
        show.unread << QStringLiteral("length");
    // Only one of the two is noted: without an info file, a missing set list needs no entry of its
    // own. An info file that was chosen but could not be read shows up as "set list".
    if (infoFile.isEmpty())
        show.unread << QStringLiteral("info file");
    else if (show.setList.isEmpty())
        show.unread << QStringLiteral("set list");
    return show;
}

QVector<ScannedShow> ScanFolderTree(const QString& root, WorkProgress& progress, int threads) {
    progress.setCurrent(QStringLiteral("Looking for shows"));
    // The walk runs to its end before the threads start, because the total and the result slots
    // depend on the number of folders.
    const QVector<ShowFiles> folders = FindShowFolders(root, progress.cancelFlag());
    progress.setTotal(folders.size());
    QVector<ScannedShow> shows(folders.size());
    QVector<char> read(folders.size(), 0);
    RunFolderWork(
        folders.size(), progress,
        [&](int i) {
            progress.setCurrent(folders[i].folder);
            shows[i] = ReadShow(folders[i]);
            // Set only after ReadShow has returned, so a slot without a finished show is never
            // passed on.
            read[i] = 1;
        },
        threads);
    QVector<ScannedShow> done;
    done.reserve(shows.size());
    for (int i = 0; i < shows.size(); ++i)
        if (read[i])
            done.append(std::move(shows[i]));
    return done;
}
