#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <functional>
#include <pugixml.hpp>

#include "support/ExportWatch.h"

class CatalogDocument;
class QIODevice;

// The catalog as an HTML page: one table, one row group per listing shown in the tree.

// Which optional column and rows the page has.
struct WebPageOptions {
    bool formatColumn = true;
    bool setList = false;
    bool comments = false;
    bool notes = false;
};

// One listing of the page: its element, its format as the tree shows it, and whether that
// format is lossy.
struct WebPageListing {
    pugi::xml_node item;
    QString format;
    bool lossy = false;
};

// A listing node of the tree, as the export reads it: views of texts that outlive the call
// they are handed to (the tree's own, for the window).
struct WebPageNode {
    QStringView key;
    QStringView image;
};

// The page title: the catalog's name without blanks around it.
QString WebPageTitle(const QString& catalogName);
// The file name offered in the save dialog: the name without blanks, in lower case, ".html";
// "collection.html" for a catalog without a name.
QString SuggestedWebPageName(const QString& catalogName);

// A catalog value as page text: "&", "<" and ">" become character references.
QString HtmlText(const QString& value);

// The listings of the page from the tree's listing nodes in tree order: listings without a
// format and wrong-dated ones are left out. `losslessFlag` answers a format's flag (2 lossy).
// AppError ObjectRequired when a node names a listing the catalog does not hold.
QVector<WebPageListing> WebPageListings(const QVector<WebPageNode>& nodes,
                                        const CatalogDocument& document,
                                        const std::function<int(const QString&)>& losslessFlag);

// The page line by line, without line ends.
void WriteWebPage(const QString& title, const QVector<WebPageListing>& listings,
                  const WebPageOptions& options, const std::function<void(const QString&)>& line);
QStringList WebPageLines(const QString& title, const QVector<WebPageListing>& listings,
                         const WebPageOptions& options);

// Writes the page into `file` with CR LF line ends, in rounds of listings that `watch` hears
// of and can stop. False when a write failed or the writing was cancelled.
bool WriteWebPageFile(QIODevice& file, const QString& title,
                      const QVector<WebPageListing>& listings, const WebPageOptions& options,
                      const ExportWatch& watch = {});
// Writes the page to `path` with CR LF line ends. A page that was there is replaced only once
// the new one is completely written; false (with `error`) otherwise.
bool SaveWebPage(const QString& path, const QString& title, const QVector<WebPageListing>& listings,
                 const WebPageOptions& options, QString* error = nullptr);
