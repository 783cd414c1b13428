#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

// The files that make up one show on disk: those of its folder and of the disc subfolders
// it is split into ("d1", "CD2", "Disc 3"). Paths are relative to the show's folder, with
// "/" between folders, sorted.
struct ShowFiles {
    QString folder;  // absolute, cleaned
    QStringList audio;
    QStringList texts;      // .txt files
    QStringList checksums;  // .md5, .ffp and .st5 files
};

// FLAC, SHN, WAV, MP3, OGG, M4A and APE files, by extension (any letter case).
bool IsAudioFileName(const QString& fileName);
// The format name of an audio file's extension: "FLAC", "SHN", ...; empty for other files.
QString AudioFormatName(const QString& fileName);
// "d1", "CD2", "cd 2", "Disc 3", "disk_4": a subfolder holding one disc of a show.
bool IsDiscFolderName(const QString& folderName);

// The files of the show in `folder` (nothing is looked for above it).
ShowFiles ListShowFiles(const QString& folder);

// Every show under `root` (the root itself included): each folder that holds audio files,
// itself or in its disc subfolders, in the order of a depth-first walk with the folders of
// each level sorted by name. Disc subfolders are part of their show, never shows of their
// own; other subfolders are walked on their own. Links to folders are not followed, so a
// loop of links cannot trap the walk. Stops early (with what it found) when `cancel` is set.
QVector<ShowFiles> FindShowFolders(const QString& root, const std::atomic_bool* cancel = nullptr);
