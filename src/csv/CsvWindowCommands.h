#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>
#include <pugixml.hpp>

#include "csv/CsvImport.h"
#include "csv/CsvReader.h"

class CatalogDocument;
class FormatRegistry;
class QWidget;
class WindowDialogs;

// The window's CSV commands. Every question and message goes through the dialog service.

// File > Export As > CSV: asks for the file and writes the listings to it behind a progress
// window over `parent`; a cancel, even once the writing is done, leaves the folder as it was.
void ExportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent, const QString& catalogName,
                         const QVector<pugi::xml_node>& listings);

// A CSV file's rows and the columns the user mapped to fields.
struct MappedCsvFile {
    CsvTable table;
    CsvImportOptions options;
};

// Reads the CSV file at `path` behind a progress window over `parent` (titled `title`) and
// shows its rows in the import's dialog, where the user maps its columns. None when the user
// cancelled, or when the file is no CSV file: `error` then says why.
std::optional<MappedCsvFile> ReadAndMapCsvFile(WindowDialogs& dialogs, QWidget* parent,
                                               const QString& path, const QString& title,
                                               QString* error);

// File > Import > CSV...: asks for the file, reads it behind a progress window, shows the
// import dialog over `parent`, works the import out behind a progress window, appends
// the rows to the catalog (a format the registry does not know is asked about once) and
// tells what was imported, skipped and read with problems. Returns the listings added; none
// when the user cancelled (at any point) or the file is no CSV file (the catalog is then
// unchanged).
QVector<pugi::xml_node> ImportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent,
                                            CatalogDocument& document, FormatRegistry& formats,
                                            const QDate& today);
