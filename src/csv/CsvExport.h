#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <pugixml.hpp>

class QIODevice;

// Listings as a CSV file: one row per listing under a header row of field names.

// The listing's fields in the order of the export's first columns. SetList, Notes and
// Comment are the listing's texts; the others its attributes.
const QStringList& CsvListingFields();
bool IsListingTextField(const QString& field);

// The header of an export of these listings: the listing's fields, then every other
// attribute the listings carry, in the order first met.
QStringList CsvExportColumns(const QVector<pugi::xml_node>& listings);

// How work off the window's thread follows an export: `listingsWritten` hears, now and then,
// how many more listings were written, and once `cancel` is set the writing stops.
struct CsvExportWatch {
    const std::atomic_bool* cancel = nullptr;
    std::function<void(int)> listingsWritten;
};

// The file's bytes. The texts are written as the user reads them, with real line breaks.
QByteArray CsvExportBytes(const QVector<pugi::xml_node>& listings);
// The same bytes into `file`, in parts while the rows are made. False when a write failed or
// the export was cancelled.
bool WriteCsvExport(QIODevice& file, const QVector<pugi::xml_node>& listings,
                    const CsvExportWatch& watch = {});

// Writes the file through the program's safe replace; false (with `error`) on failure.
bool ExportCsv(const QString& path, const QVector<pugi::xml_node>& listings,
               QString* error = nullptr);
