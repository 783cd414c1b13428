#pragma once

#include <QString>
#include <QVector>

// A recording format: its name and whether it is lossless (1), lossy (2) or not classified (0).
struct FormatEntry {
    QString Name;
    int LosslessFlag = 0;
};

// The ordered list of known formats.
class FormatRegistry {
public:
    const QVector<FormatEntry>& Entries() const { return entries_; }

private:
    QVector<FormatEntry> entries_;
};
