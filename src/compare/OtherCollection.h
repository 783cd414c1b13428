#pragma once

#include <QString>
#include <QVector>
#include <memory>
#include <pugixml.hpp>

#include "compare/CollectionCompare.h"

class CatalogDocument;
class FormatRegistry;
struct CsvImportOptions;
class CsvTable;

// The other side of a comparison, read without changing anything: not its file (no
// conversion, no cleaning), not the format list, not the settings.
class OtherCollection {
  public:
    enum class Kind { Catalog, TradeList };

    OtherCollection();
    ~OtherCollection();
    OtherCollection(OtherCollection&&) noexcept;
    OtherCollection& operator=(OtherCollection&&) noexcept;

    // A Tapeshelf catalog; false with the reason in `error` when it cannot be read or is none.
    bool readCatalog(const QString& path, QString* error = nullptr);
    // Listings already read into a document of their own (a CSV file's rows, for example).
    void takeDocument(std::unique_ptr<CatalogDocument> document);
    // A CSV file, its columns mapped by `options` (none: by its header row). `formats` is only
    // read: the other side's formats are neither registered nor asked about.
    bool readCsv(const QString& path, const CsvImportOptions* options,
                 const FormatRegistry& formats, QString* error = nullptr);
    // Rows of a CSV file already read (the window's import dialog shows them first).
    void takeCsvRows(const QString& path, const CsvTable& table, const CsvImportOptions& options,
                     const FormatRegistry& formats);
    // A plain-text trade list (UTF-8, or windows-1252 when it is no valid UTF-8).
    bool readTradeList(const QString& path, DateOrder order, QString* error = nullptr);

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    // The listings in document order; for a trade list, one per dated line (its date, and the
    // rest of the line as the venue).
    const QVector<pugi::xml_node>& listings() const { return listings_; }
    // Trade list: its dated lines, and how many lines were skipped.
    const TradeListText& tradeList() const { return tradeList_; }
    int size() const {
        return kind_ == Kind::Catalog ? int(listings_.size()) : int(tradeList_.lines.size());
    }

    CompareResult compareWith(const QVector<pugi::xml_node>& mine) const;

  private:
    Kind kind_ = Kind::Catalog;
    QString path_;
    std::unique_ptr<CatalogDocument> document_;
    QVector<pugi::xml_node> listings_;
    TradeListText tradeList_;
};

// Whether a file is read as a catalog, a CSV file or a trade list: by its extension, and a
// file whose text starts with "<" is taken for a catalog whatever its name.
enum class OtherFileKind { Catalog, Csv, TradeList };
OtherFileKind GuessOtherFileKind(const QString& path);
