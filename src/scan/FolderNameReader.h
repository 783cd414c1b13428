#pragma once

#include <QString>

#include "catalog/DateReader.h"

// What the name of a show's folder says, in the forms traders name them:
//   "gd1977-05-08.sbd.miller.12345.sbeok.flac16"  an artist abbreviation, the date, then
//        tokens: the source, the taper, the etree show number, the format
//   "ph1995-12-31.aud.flac24"
//   "Artist 1977-05-08 Venue"                      a free-form name: the venue follows the date
// A field the name does not show for sure stays empty.
struct FolderNameFields {
    PartialDate date;
    QString venue;
    QString source;      // "SBD", "AUD", "Matrix", "FM", "Pre-FM", "DAT", ...
    QString seeder;      // the taper's name token
    QString showNumber;  // the etree show number
    QString format;      // the format the name announces: "FLAC", "SHN", "MP3"
};

FolderNameFields ReadFolderName(const QString& name);

// The source a token names ("sbd" -> "SBD", "mtx" -> "Matrix"); empty when it names none.
QString SourceOfToken(const QString& token);
// The format a token names ("flac16" -> "FLAC", "shnf" -> "SHN"); empty when it names none.
QString FormatOfToken(const QString& token);
