#include "csv/CsvExport.h"

#include <QHash>
#include <QIODevice>
#include <cstring>
#include <string>
#include <vector>

#include "csv/CsvWriter.h"
#include "support/FileReplace.h"
#include "support/ParallelFor.h"

namespace {

// The listing's fields as the document names them; the last three are child elements.
const char* const kFields[] = {"ID",     "Type",   "Year",      "Month",   "Day",   "WrongDate",
                               "Venue",  "Show",   "Length",    "Source",  "Grade", "Seeder",
                               "Format", "Stored", "DateAdded", "SetList", "Notes", "Comment"};
constexpr int kFieldCount = int(sizeof(kFields) / sizeof(kFields[0]));
constexpr int kFirstText = kFieldCount - 3;

// strcmp() == 0, inline: the names are short and met a million times.
bool SameName(const char* a, const char* b) {
    while (*a == *b) {
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
    return false;
}

// The column of one of the listing's attributes, or -1 for another attribute. A listing's
// attributes mostly come in the columns' order, so the search starts after the column of the
// attribute before (`after`, -1 for none) and mostly ends at its first or second look.
int AttributeColumn(const char* name, int after) {
    for (int step = 1; step <= kFirstText; ++step) {
        const int c = (after + step) % kFirstText;
        if (name[0] == kFields[c][0] && SameName(name, kFields[c]))
            return c;
    }
    return -1;
}

// Names in the order first met, each once.
class NameList {
  public:
    int count() const { return int(names_.size()); }
    const QByteArray& name(int i) const { return names_[size_t(i)]; }
    int indexOf(const char* name) const {
        const auto known = index_.constFind(QByteArray::fromRawData(name, qsizetype(strlen(name))));
        return known == index_.constEnd() ? -1 : *known;
    }
    void add(const char* name) {
        if (indexOf(name) >= 0)
            return;
        names_.push_back(QByteArray(name));
        index_.insert(names_.back(), count() - 1);
    }

  private:
    std::vector<QByteArray> names_;
    QHash<QByteArray, int> index_;
};

// An attribute named like one of the listing's texts has no column: the header would name
// the text twice.
bool IsTextName(const char* name) {
    for (int t = kFirstText; t < kFieldCount; ++t) {
        if (SameName(name, kFields[t]))
            return true;
    }
    return false;
}

// Calls `other` with each attribute of the listing that is none of its fields.
template <typename Other>
void ForOtherAttributes(const pugi::xml_node& item, const Other& other) {
    int last = -1;
    for (pugi::xml_attribute attribute = item.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const int column = AttributeColumn(attribute.name(), last);
        if (column >= 0)
            last = column;
        else if (!IsTextName(attribute.name()))
            other(attribute.name());
    }
}

// The smallest range of listings that gets a thread of its own.
constexpr int kSmallestRange = 1024;

// The other attributes in the order first met, and their columns. Each range of listings is
// searched on a core of its own; the ranges' names, taken in the ranges' order, are in the
// order first met.
class ExtraColumns {
  public:
    explicit ExtraColumns(const QVector<pugi::xml_node>& listings) {
        const int count = int(listings.size());
        std::vector<NameList> found(size_t(RangeCount(count, kSmallestRange)));
        ParallelFor(count, int(found.size()), [&](int range, int begin, int end) {
            NameList& names = found[size_t(range)];
            for (int i = begin; i < end; ++i)
                ForOtherAttributes(listings[i], [&](const char* name) { names.add(name); });
        });
        for (const NameList& names : found) {
            for (int i = 0; i < names.count(); ++i)
                names_.add(names.name(i).constData());
        }
    }
    int count() const { return names_.count(); }
    const QByteArray& name(int i) const { return names_.name(i); }
    // The column of an attribute that is none of the listing's fields; -1 for none.
    int otherColumn(const char* name) const {
        if (IsTextName(name))
            return -1;
        const int index = names_.indexOf(name);
        return index < 0 ? -1 : kFieldCount + index;
    }

  private:
    NameList names_;
};

// A stored text as the user reads it: "\\" a backslash, "\n" a line break (CR LF), "\t" a
// tab; any other character, a lone backslash too, stays as it is.
void Unescape(const char* text, size_t size, std::string& out) {
    out.clear();
    const char* end = text + size;
    while (text < end) {
        const char* slash = static_cast<const char*>(memchr(text, '\\', size_t(end - text)));
        if (!slash || slash + 1 == end) {
            out.append(text, size_t(end - text));
            return;
        }
        out.append(text, size_t(slash - text));
        const char next = slash[1];
        if (next == '\\' || next == 'n' || next == 't') {
            out += next == 'n' ? "\r\n" : next == 't' ? "\t" : "\\";
            text = slash + 2;
        } else {
            out += '\\';
            text = slash + 1;
        }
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

// The rows go out in rounds of this many listings, so that a large catalog is never held
// twice in memory.
constexpr int kRound = 32768;

// One listing's row: its values as the document holds them, its texts unescaped.
class RowMaker {
  public:
    explicit RowMaker(const ExtraColumns& extra)
        : extra_(extra), values_(size_t(kFieldCount + extra.count())) {}

    const std::vector<QByteArrayView>& values(const pugi::xml_node& item) {
        std::fill(values_.begin(), values_.end(), QByteArrayView());
        int last = -1;
        for (pugi::xml_attribute attribute = item.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            int column = AttributeColumn(name, last);
            if (column >= 0)
                last = column;
            else
                column = extra_.otherColumn(name);
            if (column >= 0 && values_[size_t(column)].isEmpty())
                values_[size_t(column)] = QByteArrayView(attribute.value());
        }
        // The first element of each text's name holds it, as item.child(name) would find.
        bool found[3] = {false, false, false};
        for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            for (int t = 0; t < 3; ++t) {
                if (!found[t] && SameName(child.name(), kFields[kFirstText + t])) {
                    found[t] = true;
                    setText(t, child.text().get());
                    break;
                }
            }
        }
        return values_;
    }

  private:
    void setText(int t, const char* stored) {
        const size_t size = strlen(stored);
        QByteArrayView& value = values_[size_t(kFirstText + t)];
        if (memchr(stored, '\\', size)) {
            Unescape(stored, size, texts_[t]);
            value = QByteArrayView(texts_[t].data(), qsizetype(texts_[t].size()));
        } else {
            value = QByteArrayView(stored, qsizetype(size));
        }
    }

    const ExtraColumns& extra_;
    std::vector<QByteArrayView> values_;
    std::string texts_[3];
};

// The export, handed to `put` part by part; false when `put` failed or the export was
// cancelled. In each round a range of the rows is made on each core side by side (the
// document is only read meanwhile), and the parts are handed on in order.
bool WriteListings(const QVector<pugi::xml_node>& listings, const ExportWatch& watch,
                   const std::function<bool(const QByteArray&)>& put) {
    if (watch.cancelled())
        return false;
    const ExtraColumns extra(listings);
    CsvWriter header;
    for (const char* field : kFields)
        header.addUtf8Field(field, qsizetype(strlen(field)));
    for (int i = 0; i < extra.count(); ++i)
        header.addUtf8Field(extra.name(i).constData(), extra.name(i).size());
    header.endRow();
    if (!put(header.bytes()))
        return false;

    const int count = int(listings.size());
    std::vector<CsvWriter> parts;
    for (int start = 0; start < count; start += kRound) {
        const int size = std::min(kRound, count - start);
        const int ranges = RangeCount(size, kSmallestRange);
        parts.resize(size_t(ranges), CsvWriter(CsvWriter::Part::Continuation));
        ParallelFor(size, ranges, [&](int range, int begin, int end) {
            RowMaker rows(extra);
            CsvWriter& part = parts[size_t(range)];
            for (int i = start + begin; i < start + end; ++i) {
                const std::vector<QByteArrayView>& values = rows.values(listings[i]);
                part.addUtf8Row(values.data(), qsizetype(values.size()));
            }
        });
        for (CsvWriter& part : parts) {
            if (!put(part.bytes()))
                return false;
            part.clear();
        }
        watch.written(size);
        if (watch.cancelled())
            return false;
    }
    return true;
}

}  // namespace

QByteArray CsvExportBytes(const QVector<pugi::xml_node>& listings) {
    QByteArray bytes;
    WriteListings(listings, ExportWatch(), [&](const QByteArray& part) {
        bytes += part;
        return true;
    });
    return bytes;
}

bool WriteCsvExport(QIODevice& file, const QVector<pugi::xml_node>& listings,
                    const ExportWatch& watch) {
    return WriteListings(listings, watch,
                         [&](const QByteArray& part) { return file.write(part) == part.size(); });
}

bool ExportCsv(const QString& path, const QVector<pugi::xml_node>& listings, QString* error) {
    return ReplaceFile(
        path, [&](QIODevice& file) { return WriteCsvExport(file, listings); }, error);
}
