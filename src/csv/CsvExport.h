#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <pugixml.hpp>

#include "support/ExportWatch.h"

class QIODevice;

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
// The same bytes into `file`, in parts while the rows are made. False when a write failed or
// the export was cancelled.
bool WriteCsvExport(QIODevice& file, const QVector<pugi::xml_node>& listings,
                    const ExportWatch& watch = {});

// Writes the file through the program's safe replace; false (with `error`) on failure.
bool ExportCsv(const QString& path, const QVector<pugi::xml_node>& listings,
               QString* error = nullptr);
