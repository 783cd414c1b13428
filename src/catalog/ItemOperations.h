#pragma once

#include <QString>
#include <pugixml.hpp>

class CatalogDocument;
struct WriteFailure;

// Adding, copying, deleting and cleaning listings in the catalog document. The main window
// keeps the tree and the editor panel in step; these functions only touch the document.

// A fresh identifier: one more than the largest `ID` of all listings (1 for a catalog
// without listings). An `ID` is read by its leading number, so one that is not a number,
// or negative, counts as 0 and can never be handed out again by this rule. When one more
// than the largest would leave the 32-bit range, the smallest positive identifier not in
// use is taken instead; when there is none, AppError Overflow.
qint32 GetNextID(const CatalogDocument& document);
// The largest number a listing's `ID` reads as (by its leading number), 0 for a catalog
// without listings.
qint64 LargestIdNumber(const CatalogDocument& document);

// Appends a new listing that carries only `ID` and `Type` to the `Catalog` element.
pugi::xml_node AppendNewListing(CatalogDocument& document, qint32 id, const QString& type);

// Appends a deep copy of `item` as a new listing with identifier `id`. The copy keeps the
// type, date, venue, title, length, source, grade, storage place and the three texts; its
// `WrongDate`, `Format`, `DateAdded` and `Seeder` are emptied (the next save removes them).
pugi::xml_node AppendCopyOfListing(CatalogDocument& document, pugi::xml_node item, qint32 id);

// Removes the `Item` child of `Catalog` whose `ID` is exactly `id`; false when none.
bool RemoveListing(CatalogDocument& document, const QString& id);

// Runs before every save: removes every attribute whose value is empty, then every element
// left with neither attributes nor child nodes, except the root. Elements are visited in
// document order, so one that is emptied only by this run stays until the next.
// True when an `Item` element was among the elements removed.
bool CleanXML(pugi::xml_document& document);
void CleanXML(CatalogDocument& document);
// CleanXML, then CatalogDocument::save to `path`: the same file, with one walk over the
// document for both (saving needs to know how deeply the cleaned document nests).
bool CleanXMLAndSave(CatalogDocument& document, const QString& path, QString* error = nullptr);
bool CleanXMLAndSave(CatalogDocument& document, const QString& path, WriteFailure* failure);

// A track list written on one line with commas between the tracks, for display: one track
// per line (CR LF), commas inside brackets kept. A text that already has line breaks only
// loses the blanks at the start of its lines.
QString ParseSetList(const QString& text);

// The `DateAdded` value as the panel shows it: "YYYY-MM-DD" for a date the program can read
// (its own form, or month/day/year as older catalogs wrote it), any other text unchanged.
QString DateAddedText(const QString& value);
