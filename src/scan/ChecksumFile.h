#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <atomic>
#include <optional>

// The checksum files traders keep beside a recording:
//   .md5  the MD5 of each whole file, md5sum's lines "<hex> *name" or "<hex>  name"
//   .ffp  FLAC fingerprints "name:<hex>", the MD5 of the decoded audio each FLAC file
//         stores in its STREAMINFO block
//   .st5  shntool's audio MD5 lines "<hex>  [shntool]  name"
enum class ChecksumKind { Md5, Ffp, St5 };

struct ChecksumLine {
    QString fileName;  // relative to the checksum file's folder, with "/" between folders
    QString hex;       // 32 lower-case hex digits
};

struct ChecksumList {
    ChecksumKind kind = ChecksumKind::Md5;
    QVector<ChecksumLine> lines;
    int unreadLines = 0;  // lines that are neither blank, a comment, nor a checksum line
};

// The kind of checksum file a file name stands for, by its extension (any letter case).
std::optional<ChecksumKind> ChecksumKindOf(const QString& fileName);

ChecksumList ParseChecksumFile(const QByteArray& bytes, ChecksumKind kind);

// The text of an .ffp file for these lines, one "name:<hex>" line each, CR LF line ends.
QByteArray FfpFileText(const QVector<ChecksumLine>& lines);

// The MD5 of a whole file as lower-case hex, read in large blocks; nothing when the file
// cannot be read (or `cancel` was set while it was being read).
std::optional<QString> FileMd5Hex(const QString& path, const std::atomic_bool* cancel = nullptr);
