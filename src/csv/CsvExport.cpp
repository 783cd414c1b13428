#include "csv/CsvExport.h"

#include <QHash>
#include <cstring>
#include <string>
#include <vector>

#include "csv/CsvWriter.h"

namespace {

// The listing's fields as the document names them; the last three are child elements.
const char* const kFields[] = {"ID",     "Type",   "Year",      "Month",   "Day",   "WrongDate",
                               "Venue",  "Show",   "Length",    "Source",  "Grade", "Seeder",
                               "Format", "Stored", "DateAdded", "SetList", "Notes", "Comment"};
constexpr int kFieldCount = int(sizeof(kFields) / sizeof(kFields[0]));
constexpr int kFirstText = kFieldCount - 3;

// The column of one of the listing's attributes, or -1 for another attribute.
int AttributeColumn(const char* name) {
    for (int c = 0; c < kFirstText; ++c) {
        if (name[0] == kFields[c][0] && strcmp(name, kFields[c]) == 0)
            return c;
    }
    return -1;
}

// The other attributes in the order first met, and their columns.
class ExtraColumns {
  public:
    explicit ExtraColumns(const QVector<pugi::xml_node>& listings) {
        for (const pugi::xml_node& item : listings) {
            for (const pugi::xml_attribute& attribute : item.attributes())
                columnOf(attribute.name(), true);
        }
    }
    int count() const { return int(names_.size()); }
    const QByteArray& name(int i) const { return names_[size_t(i)]; }
    // The column of any attribute (the listing's fields first); -1 when unknown.
    int columnOf(const char* name, bool add = false) {
        const int fixed = AttributeColumn(name);
        if (fixed >= 0)
            return fixed;
        // An attribute named like one of the listing's texts has no column: the header
        // would name the text twice.
        for (int t = kFirstText; t < kFieldCount; ++t) {
            if (strcmp(name, kFields[t]) == 0)
                return -1;
        }
        const QByteArray key = QByteArray::fromRawData(name, qsizetype(strlen(name)));
        const auto known = columns_.constFind(key);
        if (known != columns_.constEnd())
            return *known;
        if (!add)
            return -1;
        const int column = kFieldCount + count();
        names_.push_back(QByteArray(name));
        columns_.insert(names_.back(), column);
        return column;
    }

  private:
    std::vector<QByteArray> names_;
    QHash<QByteArray, int> columns_;
};

// A stored text as the user reads it: "\\" a backslash, "\n" a line break (CR LF), "\t" a
// tab; any other character, a lone backslash too, stays as it is.
void Unescape(const char* text, size_t size, std::string& out) {
    out.clear();
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\\' && i + 1 < size) {
            const char next = text[i + 1];
            if (next == '\\' || next == 'n' || next == 't') {
                out += next == 'n' ? "\r\n" : next == 't' ? "\t" : "\\";
                ++i;
                continue;
            }
        }
        out += text[i];
    }
}

}  // namespace

const QStringList& CsvListingFields() {
    static const QStringList fields = [] {
        QStringList names;
        for (const char* field : kFields)
            names.append(QLatin1String(field));
        return names;
    }();
    return fields;
}

bool IsListingTextField(const QString& field) {
    return field == QLatin1String("SetList") || field == QLatin1String("Notes") ||
           field == QLatin1String("Comment");
}

QStringList CsvExportColumns(const QVector<pugi::xml_node>& listings) {
    const ExtraColumns extra(listings);
    QStringList columns = CsvListingFields();
    for (int i = 0; i < extra.count(); ++i)
        columns.append(QString::fromUtf8(extra.name(i)));
    return columns;
}

namespace {

// A large export goes to the file in parts of this size, so that the disk takes the first
// parts while the rest is made.
constexpr qsizetype kPart = 1 << 20;

// `written`, when given, hears of each listing written and stops the writing by answering false.
bool WriteListings(CsvWriter& writer, const QVector<pugi::xml_node>& listings,
                   const CsvWriter::Flush& flush = nullptr,
                   const std::function<bool()>& written = nullptr) {
    ExtraColumns extra(listings);
    const int columns = kFieldCount + extra.count();
    writer.reserve(flush ? kPart + kPart / 4 : qsizetype(listings.size()) * 160 + 256);
    for (const char* field : kFields)
        writer.addUtf8Field(field, qsizetype(strlen(field)));
    for (int i = 0; i < extra.count(); ++i)
        writer.addUtf8Field(extra.name(i).constData(), extra.name(i).size());
    writer.endRow();

    struct Value {
        const char* text = "";
        size_t size = 0;
    };
    std::vector<Value> values(static_cast<size_t>(columns));
    std::string texts[3];
    for (const pugi::xml_node& item : listings) {
        std::fill(values.begin(), values.end(), Value());
        for (const pugi::xml_attribute& attribute : item.attributes()) {
            const int column = extra.columnOf(attribute.name());
            if (column >= 0 && values[size_t(column)].size == 0) {
                const char* value = attribute.value();
                values[size_t(column)] = {value, strlen(value)};
            }
        }
        for (int t = 0; t < 3; ++t) {
            const char* stored = item.child(kFields[kFirstText + t]).text().get();
            const size_t size = strlen(stored);
            if (memchr(stored, '\\', size)) {
                Unescape(stored, size, texts[t]);
                values[size_t(kFirstText + t)] = {texts[t].data(), texts[t].size()};
            } else {
                values[size_t(kFirstText + t)] = {stored, size};
            }
        }
        for (const Value& value : values)
            writer.addUtf8Field(value.text, qsizetype(value.size));
        writer.endRow();
        if (flush && writer.bytes().size() >= kPart && !flush())
            return false;
        if (written && !written())
            return false;
    }
    return true;
}

}  // namespace

QByteArray CsvExportBytes(const QVector<pugi::xml_node>& listings) {
    CsvWriter writer;
    WriteListings(writer, listings);
    return writer.bytes();
}

std::optional<QByteArray> CsvExportBytes(const QVector<pugi::xml_node>& listings,
                                         const std::atomic_bool& cancel,
                                         const std::function<void()>& listingWritten) {
    CsvWriter writer;
    if (cancel.load())
        return std::nullopt;
    const bool whole = WriteListings(writer, listings, nullptr, [&] {
        if (listingWritten)
            listingWritten();
        return !cancel.load();
    });
    if (!whole)
        return std::nullopt;
    return writer.bytes();
}

bool ExportCsv(const QString& path, const QVector<pugi::xml_node>& listings, QString* error) {
    CsvWriter writer;
    return writer.save(
        path,
        [&](CsvWriter& out, const CsvWriter::Flush& flush) {
            return WriteListings(out, listings, flush);
        },
        error);
}
