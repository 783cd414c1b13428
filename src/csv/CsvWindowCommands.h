#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <pugixml.hpp>

class CatalogDocument;
class FormatRegistry;
class QWidget;
class WindowDialogs;

// The window's CSV commands. Every question and message goes through the dialog service.

// File > Export As > CSV: asks for the file and writes the listings to it behind a progress
// window over `parent`; a cancel, even once the writing is done, leaves the folder as it was.
void ExportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent, const QString& catalogName,
                         const QVector<pugi::xml_node>& listings);

// File > Import > CSV...: asks for the file, reads it behind a progress window, shows the
// import dialog over `parent`, works the import out behind a progress window, appends
// the rows to the catalog (a format the registry does not know is asked about once) and
// tells what was imported, skipped and read with problems. Returns the listings added; none
// when the user cancelled (at any point) or the file is no CSV file (the catalog is then
// unchanged).
QVector<pugi::xml_node> ImportCsvFromWindow(WindowDialogs& dialogs, QWidget* parent,
                                            CatalogDocument& document, FormatRegistry& formats,
                                            const QDate& today);
