#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <optional>
#include <pugixml.hpp>

// Listings as a CSV file: one row per listing under a header row of field names.

// The listing's fields in the order of the export's first columns. SetList, Notes and
// Comment are the listing's texts; the others its attributes.
const QStringList& CsvListingFields();
bool IsListingTextField(const QString& field);

// The header of an export of these listings: the listing's fields, then every other
// attribute the listings carry, in the order first met.
QStringList CsvExportColumns(const QVector<pugi::xml_node>& listings);

// The file's bytes. The texts are written as the user reads them, with real line breaks.
QByteArray CsvExportBytes(const QVector<pugi::xml_node>& listings);
// The same for work off the window's thread: `listingWritten` hears of each listing written,
// and once `cancel` is set the writing stops with none.
std::optional<QByteArray> CsvExportBytes(const QVector<pugi::xml_node>& listings,
                                         const std::atomic_bool& cancel,
                                         const std::function<void()>& listingWritten = nullptr);

// Writes the file through the program's safe replace; false (with `error`) on failure.
bool ExportCsv(const QString& path, const QVector<pugi::xml_node>& listings,
               QString* error = nullptr);
