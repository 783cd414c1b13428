#pragma once

#include <QString>
#include <QStringView>
#include <pugixml.hpp>

#include "catalog/DateReader.h"

// The one rule by which two listings, or a listing and a row read from elsewhere, are the
// same recording: the same type group, the same date and the same venue once folded. A
// date part that is missing matches only a missing part ("1977-05-??" is not "1977-05-08").

// "Concert" for a concert (also a listing without a type and any catalog-defined type);
// otherwise the built-in type's own name.
QString RecordingTypeGroup(QStringView type);

// The venue as compared: letters in one case without their accents, punctuation left out
// (dashes, slashes and underscores part words like blanks), every run of blanks one blank,
// none at either end. "Barton Hall, Cornell U." and "barton hall cornell u" fold alike.
QString FoldVenue(QStringView venue);

// Everything the rule compares, in one text: two recordings are the same exactly when
// their keys are equal, so a hash of keys pairs up large catalogs in one pass.
QString SameRecordingKey(QStringView type, const PartialDate& date, QStringView venue);
// The key of a listing's values as the catalog holds them (texts of Type, Year, Month, Day
// and Venue), the date read as the listing's display name reads it.
QString SameRecordingKeyOfValues(QStringView type, QStringView year, QStringView month,
                                 QStringView day, QStringView venue);
QString SameRecordingKey(pugi::xml_node item);

bool IsSameRecording(pugi::xml_node a, pugi::xml_node b);
