#pragma once

#include <QString>
#include <QStringList>

#include "catalog/DateReader.h"

// What a show's info file says. The usual layout is a head of short lines (the artist, the
// date, the venue, the city), then the source and lineage, then the set list:
//
//   Grateful Dead
//   1977-05-08
//   Barton Hall, Cornell University
//   Ithaca, NY
//
//   Source: SBD > Reel > DAT
//   Lineage: DAT > CD > EAC > FLAC
//
//   d1t01 - New Minglewood Blues
//   d1t02 - Loser >
//   Encore:
//   d3t05 One More Saturday Night
//
// What the reader is not sure of stays empty: no venue without a date line before it, no
// track without a track number.
struct InfoFileFields {
    PartialDate date;            // the head's date line
    bool dateIsCertain = false;  // the date reads the same whichever order its parts are in
    QString venue;               // the venue line, and after ", " the city line
    QString setList;             // one line per track or set marker, CR LF between them
    QString notes;               // the source and lineage lines, CR LF between them
};

InfoFileFields ReadInfoFile(const QString& text);

// The info file of a show among the folder's .txt files: the only one, else the one whose
// name begins most like the folder's (none when two match alike, or none matches). Files
// that hold checksums under a .txt name ("ffp.txt", "show.md5.txt") are never chosen.
QString ChooseInfoFile(const QString& folderName, const QStringList& textFiles);
