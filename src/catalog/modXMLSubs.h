#pragma once

#include <QString>
#include <pugixml.hpp>

// Reading values out of a listing and the one line of text it is shown under in the tree
// and the list windows. Nothing here changes the document.

// Multi-line text as stored in the catalog: blanks and blank lines around it dropped,
// backslash, line break (CR LF) and tab written as "\\", "\n" and "\t".
QString EscapeText(const QString& text);
// The stored text back as the user typed it.
QString UnescapeText(const QString& stored);

// The unescaped text of the first node the XPath selects under `node`; empty when none.
QString GetChildText(const QString& xpath, pugi::xml_node node);

// The values of a listing that its name, group and icon are made of, read in one pass;
// a missing attribute reads as empty text. The values are views of one text the listing
// holds (the tree reads 100,000 of them at a time): use toString() to keep one.
struct ListingFields {
    QStringView id, type, year, month, day, venue, show, length, source, grade, seeder, wrongDate,
        format;
    QString storage;
};
ListingFields ReadListing(pugi::xml_node item);
// The same into `fields`, whose text is used again (no allocation when it is large enough).
void ReadListingInto(pugi::xml_node item, ListingFields& fields);

// A year, month or day as the listing's date reads it: the leading number, a fraction
// rounded to the nearest whole number.
qint64 ListingDatePart(QStringView text);
// The year as a number (0 when not given).
qint64 ListingYear(pugi::xml_node item);
qint64 ListingYearOf(const ListingFields& listing);
// True for a listing whose date is known to be wrong.
bool IsWrongDate(pugi::xml_node item);
bool IsWrongDateText(QStringView wrongDate);
// The listing's type name, "Concert" when it has none.
QString ListingType(pugi::xml_node item);
QString ListingTypeOf(const ListingFields& listing);
// Albums, bootlegs, outtakes and videos have a title: their `Venue` holds it.
bool HasTitle(QStringView typeName);
// Concerts, listings without a type and every catalog-defined type (all but the titled types
// and interviews) have full dates and a show.
bool IsConcertType(QStringView typeName);

QString DateText(pugi::xml_node item);
QString TitleText(pugi::xml_node item);
QString DetailsText(pugi::xml_node item);
QString DisplayName(pugi::xml_node item);
QString DateTextOf(const ListingFields& listing);
QString TitleTextOf(const ListingFields& listing);
QString DetailsTextOf(const ListingFields& listing);
QString DisplayNameOf(const ListingFields& listing);
// The display name appended to `name`.
void AppendDisplayName(QString& name, const ListingFields& listing);

// The catalog's file name without folder and extension; empty when no catalog is open.
QString CatalogName(const QString& catalogPath);
