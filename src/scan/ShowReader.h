#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "catalog/DateReader.h"
#include "scan/ShowFiles.h"

class WorkProgress;

// A listing as read from a show's folder: its name, its info file and its audio files.
struct ScannedShow {
    QString folder;  // absolute, cleaned; becomes the listing's `Stored`
    PartialDate date;
    QString venue;
    QString source;
    QString seeder;
    QString format;  // "FLAC", "SHN", ...
    QString length;  // whole minutes, empty when not every file's length could be read
    int trackCount = 0;
    QString setList;  // CR LF between lines
    QString notes;    // CR LF between lines
    // What could not be read: "date", "venue", "source", "length", "set list", "info file".
    QStringList unread;
};

// Reads one show (its files were listed by the walk). Reads the info file and the FLAC
// headers one after the other.
ScannedShow ReadShow(const ShowFiles& files);

// Walks `root` for shows and reads them on worker threads, one folder per thread. The
// shows come back in the walk's order; after a cancel, only those read before it.
QVector<ScannedShow> ScanFolderTree(const QString& root, WorkProgress& progress, int threads = 0);
