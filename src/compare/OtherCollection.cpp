/*
 * Reads another collector's file into a catalog document held in memory, whatever its format, so
 * that callers get one list of XML nodes to show or compare. Catalogs and CSV rows end in
 * takeDocument, while a trade list builds its items itself and also keeps its parsed lines, which
 * compareWith uses instead of the nodes. The nodes in listings_ point into document_, so the two
 * must be replaced together. A read that fails returns before any member is changed.
 */
#include "compare/OtherCollection.h"

#include <QFile>
#include <QFileInfo>

#include "catalog/CatalogDocument.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "support/TextEncoding.h"

// These are defaulted here because the header only declares CatalogDocument, and the unique_ptr
// needs the complete type to delete it. Moving keeps the nodes valid, since the document stays at
// its address on the heap.
OtherCollection::OtherCollection() = default;
OtherCollection::~OtherCollection() = default;
OtherCollection::OtherCollection(OtherCollection&&) noexcept = default;
OtherCollection& OtherCollection::operator=(OtherCollection&&) noexcept = default;

bool OtherCollection::readCatalog(const QString& path, QString* error) {
    auto document = std::make_unique<CatalogDocument>();
    if (!document->loadForReading(path)) {
        if (error)
            *error = QStringLiteral("The file could not be read as a catalog.");
        return false;
    }
    if (!document->catalog()) {
        if (error)
            *error = QStringLiteral("The file is no Tapeshelf catalog.");
        return false;
    }
    path_ = path;
    takeDocument(std::move(document));
    return true;
}

// Leaves path_ alone; callers that have a file set it themselves.
void OtherCollection::takeDocument(std::unique_ptr<CatalogDocument> document) {
    kind_ = Kind::Catalog;
    document_ = std::move(document);
    listings_ = document_->listings();
    tradeList_ = {};
}

bool OtherCollection::readCsv(const QString& path, const CsvImportOptions* options,
                              const FormatRegistry& formats, QString* error) {
    const std::optional<CsvFile> file = ReadCsvFile(path, 0, error);
    if (!file)
        return false;
    CsvImportOptions mapped;
    if (options) {
        // Given options win over the header row. With neither options nor rows, the default
        // mapping is used.
        mapped = *options;
    } else if (file->table.rowCount() > 0) {
        mapped.columns = MapCsvColumns(file->table.row(0));
    }
    takeCsvRows(path, file->table, mapped, formats);
    return true;
}

void OtherCollection::takeCsvRows(const QString& path, const CsvTable& table,
                                  const CsvImportOptions& options, const FormatRegistry& formats) {
    auto document = std::make_unique<CatalogDocument>();
    document->createEmptyCatalog();
    // The plan is made against the new empty document, so this side's catalog plays no part in it.
    const CsvImportPlan plan =
        PlanCsvImport(table, options, *document, formats, QDate::currentDate());
    // Nothing is registered: the other side's formats stay out of formats.ini.
    ApplyCsvImport(plan, *document, [](const QString&) {});
    path_ = path;
    takeDocument(std::move(document));
}

bool OtherCollection::readTradeList(const QString& path, DateOrder order, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A zero byte is taken as the sign of a binary file. It also turns away UTF-16 text, where
    // plain Latin letters contain one.
    if (bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("The file is no text.");
        return false;
    }
    kind_ = Kind::TradeList;
    path_ = path;
    // Dropped before document_ is replaced below, as these nodes belong to the old document.
    listings_.clear();
    tradeList_ = ReadTradeListText(DecodeText(bytes), order);
    // Each line as a listing of its own, so that the window lists, exports and adds lines as
    // it does listings: its date, and the rest of the line as the venue.
    document_ = std::make_unique<CatalogDocument>();
    document_->createEmptyCatalog();
    pugi::xml_node catalog = document_->catalog();
    // One item is added per line, in the same order, so index i means the same entry in listings_
    // and tradeList_.lines. The indexes compareWith returns for the other side rely on this.
    for (const TradeListLine& line : tradeList_.lines) {
        pugi::xml_node item = catalog.append_child("Item");
        SetAttributeText(item, "ID", QString::number(line.lineNumber));
        // A part that is 0 is unknown and gets no attribute: year 1974, month 5, day 0 writes Year
        // and Month only.
        if (line.date.year)
            SetAttributeText(item, "Year", QString::number(line.date.year));
        if (line.date.month)
            SetAttributeText(item, "Month", QString::number(line.date.month));
        if (line.date.day)
            SetAttributeText(item, "Day", QString::number(line.date.day));
        if (!line.text.isEmpty())
            SetAttributeText(item, "Venue", line.text);
        listings_.push_back(item);
    }
    return true;
}

CompareResult OtherCollection::compareWith(const QVector<pugi::xml_node>& mine) const {
    return kind_ == Kind::Catalog ? CompareListings(mine, listings_)
                                  : CompareWithTradeList(mine, tradeList_.lines);
}

// Content is tried before the name, so a file called list.csv that begins with "<?xml" is a
// catalog. A file that cannot be opened is judged by its extension alone.
OtherFileKind GuessOtherFileKind(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray start = file.read(512);
        // The UTF-8 byte order mark is removed because trimmed() does not drop it, and it would
        // hide the "<".
        if (start.startsWith("\xEF\xBB\xBF"))
            start = start.mid(3);
        // The other two marks are those of UTF-16; such a file counts as a catalog without a look
        // at its text.
        if (start.trimmed().startsWith('<') || start.startsWith("\xFF\xFE") ||
            start.startsWith("\xFE\xFF"))
            return OtherFileKind::Catalog;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xml"))
        return OtherFileKind::Catalog;
    if (suffix == QLatin1String("csv"))
        return OtherFileKind::Csv;
    return OtherFileKind::TradeList;
}
