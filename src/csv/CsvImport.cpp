#include "csv/CsvImport.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "catalog/CatalogDocument.h"
#include "catalog/DocumentMemory.h"
#include "catalog/ItemOperations.h"
#include "catalog/SameRecording.h"
#include "catalog/modXMLSubs.h"
#include "csv/CsvReader.h"
#include "formats/FormatRegistry.h"
#include "support/LargePages.h"
#include "support/ParallelFor.h"
#include "support/modGlobal.h"

namespace {

// The fields a listing is made of, in the order an imported listing is written; "Date"
// (kDate) fills Year, Month and Day.
enum Field {
    kType,
    kYear,
    kMonth,
    kDay,
    kWrongDate,
    kVenue,
    kShow,
    kLength,
    kSource,
    kGrade,
    kSeeder,
    kFormat,
    kStored,
    kDateAdded,
    kSetList,
    kNotes,
    kComment,
    kFieldCount,
    kDate = kFieldCount
};
const char* const kFieldNames[kFieldCount] = {
    "Type",  "Year",   "Month",  "Day",    "WrongDate", "Venue",   "Show",  "Length", "Source",
    "Grade", "Seeder", "Format", "Stored", "DateAdded", "SetList", "Notes", "Comment"};

bool IsText(int field) {
    return field >= kSetList && field < kFieldCount;
}

// The field a name from CsvImportFields() stands for; -1 for none.
int FieldOf(const QString& name) {
    if (name == QLatin1String("Date"))
        return kDate;
    for (int f = 0; f < kFieldCount; ++f) {
        if (name == QLatin1String(kFieldNames[f]))
            return f;
    }
    return -1;
}

const QHash<QString, QString>& Synonyms() {
    static const QHash<QString, QString> synonyms = {
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("city"), QStringLiteral("Venue")},
        {QStringLiteral("location"), QStringLiteral("Venue")},
        {QStringLiteral("media"), QStringLiteral("Format")},
        {QStringLiteral("medium"), QStringLiteral("Format")},
        {QStringLiteral("taper"), QStringLiteral("Seeder")},
        {QStringLiteral("trader"), QStringLiteral("Seeder")},
        {QStringLiteral("tracks"), QStringLiteral("SetList")},
        {QStringLiteral("comments"), QStringLiteral("Comment")}};
    return synonyms;
}

// True when the text holds a line break or a tab, or with `backslash` a backslash too.
bool HasBreaks(QByteArrayView text, bool backslash) {
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\t' || (backslash && c == '\\'))
            return true;
    }
    return false;
}

// A one-line value: line breaks and tabs become blanks, blanks at the ends go.
QByteArray OneLine(QByteArrayView text) {
    QByteArray value = text.toByteArray();
    for (char& c : value) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return value.trimmed();
}

// A multi-line text as the catalog stores it (EscapeText of the text with its line breaks
// made CR LF), made in one pass over its bytes: blanks at its ends and line breaks at its
// ends dropped, then a backslash written "\\", a line break "\n", a tab "\t".
QByteArray StoredText(QByteArrayView value) {
    QByteArray lines;  // every line break as CR LF
    lines.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            lines += "\r\n";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            lines += c;
        }
    }
    QByteArrayView text(lines);
    while (text.startsWith(' '))
        text = text.sliced(1);
    while (text.endsWith(' '))
        text.chop(1);
    while (text.startsWith("\r\n"))
        text = text.sliced(2);
    while (text.endsWith("\r\n"))
        text.chop(2);
    QByteArray stored;
    stored.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            stored += "\\\\";
        else if (c == '\t')
            stored += "\\t";
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            stored += "\\n", ++i;
        else
            stored += c;
    }
    return stored;
}

// True when StoredText would change the text: most texts have nothing to escape.
bool NeedsStoring(QByteArrayView value) {
    return value.startsWith(' ') || value.endsWith(' ') || HasBreaks(value, true);
}

// The built-in type a name means with letter case ignored; otherwise the name as written
// (a type of the catalog's own).
QByteArrayView TypeName(QByteArrayView value) {
    static const char* const builtIn[] = {"Album",     "Concert",  "Bootleg",
                                          "Interview", "Outtakes", "Video"};
    for (const char* name : builtIn) {
        if (value == name)
            return value;
    }
    for (const char* name : builtIn) {
        if (value.compare(name, Qt::CaseInsensitive) == 0)
            return QByteArrayView(name);
    }
    return value;
}

bool IsUpperCase(QByteArrayView value) {
    for (const char c : value) {
        if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// "yyyy-mm-dd", as the program writes a date added.
bool IsIsoDate(QByteArrayView value) {
    if (value.size() != 10 || value[4] != '-' || value[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (value[i] < '0' || value[i] > '9')
            return false;
    }
    return true;
}

// "1" for a text that marks a wrong date ("1", "yes", "true", "x"), empty otherwise.
QByteArray WrongDateMark(QByteArrayView value) {
    const QString text = QString::fromUtf8(value).toLower();
    const bool set = LeadingNumber(text) != 0 || text == QLatin1String("yes") ||
                     text == QLatin1String("y") || text == QLatin1String("true") ||
                     text == QLatin1String("x");
    return set ? QByteArray("1") : QByteArray();
}

QByteArray Number(int value) {
    return value > 0 ? QByteArray::number(value) : QByteArray();
}

QString IsoDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Everything the duplicate rule compares of a listing.
QString DuplicateKey(QStringView type, QStringView year, QStringView month, QStringView day,
                     QStringView venue, QStringView source, QStringView format) {
    QString key = SameRecordingKeyOfValues(type, year, month, day, venue);
    key += QChar(0x1f);
    key += FoldVenue(source);
    key += QChar(0x1f);
    key += format;
    return key;
}

QString DuplicateKeyOf(pugi::xml_node item) {
    const auto value = [&](const char* name) { return AttributeText(item, name); };
    return DuplicateKey(value("Type"), value("Year"), value("Month"), value("Day"), value("Venue"),
                        value("Source"), value("Format"));
}

// Writes the value as the catalog's XML writes it, at `out`, and returns where it ends: what
// a parse with kFragmentOptions reads back unchanged. Line breaks and tabs are written as
// references so that no parse option could turn them into blanks. At most 6 bytes a byte.
char* WriteEscaped(char* out, QByteArrayView value) {
    for (const char c : value) {
        const char* reference = nullptr;
        switch (c) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\t':
                reference = "&#9;";
                break;
            case '\n':
                reference = "&#10;";
                break;
            case '\r':
                reference = "&#13;";
                break;
            default:
                *out++ = c;
                continue;
        }
        while (*reference)
            *out++ = *reference++;
    }
    return out;
}

char* Write(char* out, const char* text) {
    while (*text)
        *out++ = *text++;
    return out;
}

// How the planned XML is read into the catalog: references resolved, nothing else changed.
constexpr unsigned kFragmentOptions = pugi::parse_escapes | pugi::parse_fragment;

// A planned listing is known by where its "<Item" ends; its identifier is written there.
constexpr qsizetype kItemTag = qsizetype(sizeof("<Item") - 1);
constexpr char kIdStart[] = " ID=\"";
constexpr qsizetype kIdAttribute = qsizetype(sizeof(kIdStart) - 1) + 1;  // and its closing quote

// Appends the listing of the row's values as an `Item` element without an ID. The text is
// written in place (a million listings are some twenty million values).
void AppendItem(QByteArray& xml, const std::array<QByteArrayView, kFieldCount + 1>& values) {
    qsizetype most = 16;  // "<Item>" and "</Item>"
    for (int f = 0; f < kFieldCount; ++f)
        most += 6 * values[size_t(f)].size() + 2 * qsizetype(std::strlen(kFieldNames[f])) + 6;
    const qsizetype size = xml.size();
    if (xml.capacity() < size + most) {
        // A range's batch of a large import grows to tens of megabytes.
        xml.reserve(std::max(2 * xml.capacity(), size + most));
        PreferLargePages(xml.data() + size, size_t(xml.capacity() - size));
    }
    xml.resize(size + most);
    char* const begin = xml.data() + size;
    char* out = Write(begin, "<Item");
    bool texts = false;
    for (int f = 0; f < kFieldCount; ++f) {
        const QByteArrayView value = values[size_t(f)];
        if (value.isEmpty())
            continue;
        if (IsText(f)) {
            texts = true;
            continue;
        }
        *out++ = ' ';
        out = Write(out, kFieldNames[f]);
        out = Write(out, "=\"");
        out = WriteEscaped(out, value);
        *out++ = '"';
    }
    if (texts) {
        *out++ = '>';
        for (int f = kSetList; f < kFieldCount; ++f) {
            const QByteArrayView value = values[size_t(f)];
            if (value.isEmpty())
                continue;
            *out++ = '<';
            out = Write(out, kFieldNames[f]);
            *out++ = '>';
            out = WriteEscaped(out, value);
            out = Write(out, "</");
            out = Write(out, kFieldNames[f]);
            *out++ = '>';
        }
        out = Write(out, "</Item>");
    } else {
        out = Write(out, "/>");
    }
    xml.resize(size + (out - begin));
}

// One row's values while it is read: views of its cells, or of texts made from them.
struct Values {
    std::array<QByteArrayView, kFieldCount + 1> view;
    std::array<QByteArray, kFieldCount + 1> made;
    QByteArrayView operator[](int field) const { return view[size_t(field)]; }
    void set(int field, QByteArray text) {
        made[size_t(field)] = std::move(text);
        view[size_t(field)] = made[size_t(field)];
    }
};

class RowReader {
  public:
    RowReader(const CsvTable& table, const CsvImportOptions& options, const QDate& today)
        : table_(table), options_(options), today_(IsoDate(today).toUtf8()) {
        for (int c = 0; c < options.columns.size(); ++c) {
            const QString& name = options.columns[c];
            const int field = name.isEmpty() ? -1 : FieldOf(name);
            if (field >= 0)
                columnsOf_[size_t(field)].push_back(c);
        }
        dateAddedMapped_ = !columnsOf_[kDateAdded].empty();
    }

    // The row's values; `problem` names what could not be read.
    void read(int row, Values& values, QString& problem) const {
        for (int f = 0; f <= kFieldCount; ++f)
            gather(row, f, values);
        const int cells = table_.cellCount(row);
        if (options_.headerRow && cells > options_.columns.size()) {
            for (int c = int(options_.columns.size()); c < cells; ++c) {
                if (!table_.utf8Cell(row, c).trimmed().isEmpty()) {
                    problem = QStringLiteral("more cells than the header row has columns");
                    break;
                }
            }
        }
        for (int f = 0; f < kFieldCount; ++f) {
            const QByteArrayView value = values[f];
            if (IsText(f) ? NeedsStoring(value) : HasBreaks(value, false))
                values.set(f, IsText(f) ? StoredText(value) : OneLine(value));
        }
        values.view[kType] = TypeName(values[kType]);
        if (!IsUpperCase(values[kGrade]))
            values.set(kGrade, QString::fromUtf8(values[kGrade]).toUpper().toUtf8());
        if (!values[kWrongDate].isEmpty() && values[kWrongDate] != "1")
            values.set(kWrongDate, WrongDateMark(values[kWrongDate]));
        readDate(values, problem);
        if (!values[kDateAdded].isEmpty()) {
            if (!IsIsoDate(values[kDateAdded])) {
                const std::optional<PartialDate> added =
                    ReadDate(QString::fromUtf8(values[kDateAdded]), options_.dateOrder);
                if (added && added->year && added->month && added->day)
                    values.set(kDateAdded, added->toString().toUtf8());
            }
        } else if (!dateAddedMapped_ && !values[kFormat].isEmpty()) {
            values.view[kDateAdded] = today_;
        }
    }

  private:
    // The cells of the field's columns: trimmed, the non-empty ones joined with ", ".
    void gather(int row, int field, Values& values) const {
        const std::vector<int>& columns = columnsOf_[size_t(field)];
        values.view[size_t(field)] = {};
        QByteArray joined;
        int filled = 0;
        for (const int c : columns) {
            const QByteArrayView cell = table_.utf8Cell(row, c);
            const QByteArrayView trimmed = cell.trimmed();
            if (trimmed.isEmpty())
                continue;
            // The texts keep their blanks and line breaks; they are stored as written.
            const QByteArrayView value = IsText(field) ? cell : trimmed;
            if (filled++ == 0) {
                values.view[size_t(field)] = value;
                continue;
            }
            if (filled == 2)
                joined = values.view[size_t(field)].toByteArray();
            joined += ", ";
            joined += value;
        }
        if (filled > 1)
            values.set(field, std::move(joined));
    }

    void readDate(Values& values, QString& problem) const {
        const QByteArrayView text = values[kDate];
        if (text.isEmpty())
            return;
        const std::optional<PartialDate> date =
            ReadDate(QString::fromUtf8(text), options_.dateOrder);
        if (!date) {
            const QString reason =
                QStringLiteral("the date \"%1\" cannot be read").arg(QString::fromUtf8(text));
            problem = problem.isEmpty() ? reason : problem + QStringLiteral("; ") + reason;
            return;
        }
        // Year, Month and Day columns of their own come first.
        if (values[kYear].isEmpty() && values[kMonth].isEmpty() && values[kDay].isEmpty()) {
            values.set(kYear, Number(date->year));
            values.set(kMonth, Number(date->month));
            values.set(kDay, Number(date->day));
        }
    }

    const CsvTable& table_;
    const CsvImportOptions& options_;
    const QByteArray today_;
    std::array<std::vector<int>, kFieldCount + 1> columnsOf_;
    bool dateAddedMapped_ = false;
};

}  // namespace

const QStringList& CsvImportFields() {
    static const QStringList fields = [] {
        QStringList names;
        for (int f = 0; f < kFieldCount; ++f) {
            names.append(QLatin1String(kFieldNames[f]));
            if (f == kType)
                names.append(QStringLiteral("Date"));
        }
        return names;
    }();
    return fields;
}

QStringList MapCsvColumns(const QStringList& header) {
    QStringList columns;
    bool hasDateParts = false;
    for (const QString& cell : header) {
        const QString name = cell.trimmed().toLower();
        QString field;
        for (const QString& candidate : CsvImportFields()) {
            if (candidate.toLower() == name)
                field = candidate;
        }
        if (field.isEmpty())
            field = Synonyms().value(name);
        if (field == QLatin1String("Year") || field == QLatin1String("Month") ||
            field == QLatin1String("Day"))
            hasDateParts = true;
        columns.append(field);
    }
    for (QString& field : columns) {
        if (hasDateParts && field == QLatin1String("Date"))
            field.clear();
    }
    return columns;
}

qsizetype CsvImportPlan::listingCount() const {
    qsizetype count = 0;
    for (const Batch& batch : batches)
        count += qsizetype(batch.items.size());
    return count;
}

CsvImportPlan PlanCsvImport(const CsvTable& table, const CsvImportOptions& options,
                            const CatalogDocument& document, const FormatRegistry& formats,
                            const QDate& today, const CsvPlanWatch& watch) {
    QSet<QString> catalogued;
    for (const pugi::xml_node& item : document.listings())
        catalogued.insert(DuplicateKeyOf(item));

    // The rows are read in ranges side by side (the table, the keys and the registry are only
    // read meanwhile); the ranges' plans are then joined in row order.
    const RowReader reader(table, options, today);
    const int first = options.headerRow ? 1 : 0;
    const int rows = std::max(0, table.rowCount() - first);
    const int ranges = RangeCount(rows, 2000);
    std::vector<CsvImportPlan> parts(static_cast<size_t>(ranges));
    ParallelFor(rows, ranges, [&](int range, int begin, int end) {
        CsvImportPlan& part = parts[size_t(range)];
        CsvImportPlan::Batch& batch = part.batches.emplace_back();
        Values values;
        QByteArray lastFormat;  // formats repeat: each is looked up once in a row of them
        // Rows are reported, and the cancel looked at, every kWatchedRows rows.
        constexpr int kWatchedRows = 256;
        int unreported = 0;
        const auto report = [&] {
            if (watch.rowsPlanned && unreported > 0)
                watch.rowsPlanned(unreported);
            unreported = 0;
        };
        for (int row = first + begin; row < first + end; ++row, ++unreported) {
            if ((row - first - begin) % kWatchedRows == 0) {
                report();
                if (watch.cancel && watch.cancel->load())
                    return;
            }
            if (table.isBlankRow(row))
                continue;
            QString problem;
            reader.read(row, values, problem);
            const auto text = [&](int field) { return QString::fromUtf8(values[field]); };
            // Into an empty catalog nothing is a duplicate: the keys are made only when needed.
            if (!catalogued.isEmpty() &&
                catalogued.contains(DuplicateKey(text(kType), text(kYear), text(kMonth), text(kDay),
                                                 text(kVenue), text(kSource), text(kFormat)))) {
                ++part.duplicates;
                continue;
            }
            if (!problem.isEmpty())
                part.problems.append({row + 1, problem});
            if (!values[kFormat].isEmpty() && values[kFormat] != lastFormat) {
                lastFormat = values[kFormat].toByteArray();
                const QString format = text(kFormat);
                if (formats.FindFormat(format) < 0 && !part.newFormats.contains(format))
                    part.newFormats.append(format);
            }
            batch.items.push_back(batch.xml.size() + kItemTag);
            AppendItem(batch.xml, values.view);
        }
        report();
    });

    CsvImportPlan plan;
    plan.batches.reserve(parts.size());
    QSet<QString> newFormats;
    for (CsvImportPlan& part : parts) {
        for (CsvImportPlan::Batch& batch : part.batches)
            plan.batches.push_back(std::move(batch));
        plan.duplicates += part.duplicates;
        plan.problems += part.problems;
        for (const QString& format : part.newFormats) {
            if (!newFormats.contains(format)) {
                newFormats.insert(format);
                plan.newFormats.append(format);
            }
        }
    }
    return plan;
}

namespace {

// The listings are appended in pieces of at most this much XML, each a copy of a run of one
// batch's listings with their identifiers: written, one piece ahead, into memory the piece
// before last used, while the piece before is appended.
constexpr qsizetype kPieceBytes = qsizetype(16) << 20;

struct Piece {
    size_t batch = 0;
    size_t begin = 0, end = 0;  // the batch's listings [begin, end)
    qint64 firstId = 0;
    qsizetype from = 0, to = 0;  // the listings' text in the batch's XML
    qsizetype size = 0;          // the piece's XML, the identifiers written in
};

qsizetype Digits(qint64 id) {
    qsizetype digits = 1;
    for (; id >= 10; id /= 10)
        ++digits;
    return digits;
}

// The batches' listings in pieces, in order. A piece's copy in pugixml ends in a zero byte:
// the pieces stay a byte short of kPieceBytes, so that each copy fills whole large pages.
std::vector<Piece> PiecesOf(const CsvImportPlan& plan, qint64 firstId) {
    std::vector<Piece> pieces;
    qint64 id = firstId;
    for (size_t b = 0; b < plan.batches.size(); ++b) {
        const CsvImportPlan::Batch& batch = plan.batches[b];
        const auto textEnd = [&](size_t i) {
            return i < batch.items.size() ? batch.items[i] - kItemTag : batch.xml.size();
        };
        for (size_t begin = 0; begin < batch.items.size();) {
            Piece piece{b, begin, begin, id, textEnd(begin), 0, 0};
            while (piece.end < batch.items.size()) {
                const qsizetype listing =
                    textEnd(piece.end + 1) - textEnd(piece.end) + kIdAttribute + Digits(id);
                if (piece.end > piece.begin && piece.size + listing >= kPieceBytes)
                    break;
                piece.size += listing;
                ++piece.end;
                ++id;
            }
            piece.to = textEnd(piece.end);
            pieces.push_back(piece);
            begin = piece.end;
        }
    }
    return pieces;
}

// Writes the piece's XML into `xml`, which keeps its memory from the piece before.
void WriteWithIdentifiers(const CsvImportPlan& plan, const Piece& piece, QByteArray& xml) {
    const CsvImportPlan::Batch& batch = plan.batches[piece.batch];
    xml.resize(piece.size);
    char* out = xml.data();
    const char* const text = batch.xml.constData();
    qsizetype copied = piece.from;
    qint64 id = piece.firstId;
    for (size_t i = piece.begin; i < piece.end; ++i) {
        const qsizetype item = batch.items[i];
        out = std::copy(text + copied, text + item, out);
        out = std::copy_n(kIdStart, sizeof(kIdStart) - 1, out);
        out = std::to_chars(out, out + 20, id++).ptr;
        *out++ = '"';
        copied = item;
    }
    out = std::copy(text + copied, text + piece.to, out);
    Q_ASSERT(out == xml.constData() + xml.size());
}

// Hands out the pieces' XML in order, each written on a thread of its own while the piece
// before is appended.
class PiecesAhead {
  public:
    PiecesAhead(const CsvImportPlan& plan, const std::vector<Piece>& pieces)
        : plan_(plan), pieces_(pieces) {}
    PiecesAhead(const PiecesAhead&) = delete;
    PiecesAhead& operator=(const PiecesAhead&) = delete;
    ~PiecesAhead() { wait(); }

    // The XML of piece `p`, the pieces taken in order; throws std::bad_alloc when it could not
    // be written.
    const QByteArray& take(size_t p) {
        if (p == 0)
            written_ = write(0);
        wait();
        if (!written_)
            throw std::bad_alloc();
        if (p + 1 < pieces_.size()) {
            try {
                ahead_ = std::thread([this, p] { written_ = write(p + 1); });
            } catch (const std::system_error&) {
                written_ = write(p + 1);  // no thread to spare: written here, before the append
            }
        }
        return buffers_[p % 2];
    }

  private:
    bool write(size_t p) noexcept {
        try {
            WriteWithIdentifiers(plan_, pieces_[p], buffers_[p % 2]);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    void wait() {
        if (ahead_.joinable())
            ahead_.join();
    }
    const CsvImportPlan& plan_;
    const std::vector<Piece>& pieces_;
    QByteArray buffers_[2];
    std::thread ahead_;
    bool written_ = true;
};

// Out of memory: the catalog is left as it was, what was made ready goes back, and the
// caller hears of it.
[[noreturn]] void UndoAppends(pugi::xml_node catalog, pugi::xml_node before) {
    while (catalog.last_child() != before)
        catalog.remove_child(catalog.last_child());
    DocumentMemory::trim();
    throw std::bad_alloc();
}

// Appends the XML to the catalog as pugixml reads a catalog file: far faster than building
// the listings attribute by attribute, and the names and values stay in the text it copies.
void AppendXml(pugi::xml_node catalog, const QByteArray& xml, pugi::xml_node before) {
    if (!catalog.append_buffer(xml.constData(), size_t(xml.size()), kFragmentOptions,
                               pugi::encoding_utf8))
        UndoAppends(catalog, before);
}

// The piece's XML; when it could not be written, the appends are undone as above.
const QByteArray& TakeOrUndo(PiecesAhead& pieces, size_t p, pugi::xml_node catalog,
                             pugi::xml_node before) {
    try {
        return pieces.take(p);
    } catch (const std::bad_alloc&) {
        UndoAppends(catalog, before);
    }
}

}  // namespace

QVector<pugi::xml_node> ApplyCsvImport(const CsvImportPlan& plan, CatalogDocument& document,
                                       const std::function<void(const QString&)>& registerFormat) {
    for (const QString& format : plan.newFormats)
        registerFormat(format);
    pugi::xml_node catalog = document.catalog();
    if (!catalog)
        return {};
    const pugi::xml_node before = catalog.last_child();
    const qint64 first = GetNextID(document);
    const qsizetype count = plan.listingCount();
    QVector<pugi::xml_node> added(count);
    // The listings' nodes take about 1.6 times their text: what they surely need is made
    // ready on every core, and the appends on one thread do not wait for the system to
    // clear the pages.
    size_t textSize = 0;
    for (const CsvImportPlan::Batch& batch : plan.batches)
        textSize += size_t(batch.xml.size());
    const size_t nodeBytes = textSize + textSize / 2;
    if (first + count - 1 <= std::numeric_limits<qint32>::max()) {
        // The identifiers count on from the largest, written into each piece's XML. pugixml
        // copies each piece whole, with a zero byte after it: the copies are made ready too.
        const std::vector<Piece> pieces = PiecesOf(plan, first);
        std::vector<size_t> copies;
        for (const Piece& piece : pieces)
            copies.push_back(size_t(piece.size) + 1);
        DocumentMemory::prepare(nodeBytes, copies);
        PiecesAhead xml(plan, pieces);
        std::vector<pugi::xml_node> firstItems(plan.batches.size());
        for (size_t p = 0; p < pieces.size(); ++p) {
            const pugi::xml_node last = catalog.last_child();
            AppendXml(catalog, TakeOrUndo(xml, p, catalog, before), before);
            if (pieces[p].begin == 0)
                firstItems[pieces[p].batch] = last ? last.next_sibling() : catalog.first_child();
        }
        DocumentMemory::trim();  // copies made ready and not taken
        const int batches = int(plan.batches.size());
        std::vector<qsizetype> firsts;  // the index of each batch's first listing
        qsizetype index = 0;
        for (const CsvImportPlan::Batch& batch : plan.batches) {
            firsts.push_back(index);
            index += qsizetype(batch.items.size());
        }
        // Each batch's listings follow one another: they are gathered side by side.
        pugi::xml_node* const items = added.data();
        ParallelFor(batches, batches, [&](int, int begin, int end) {
            for (int b = begin; b < end; ++b) {
                pugi::xml_node item = firstItems[size_t(b)];
                const qsizetype size = qsizetype(plan.batches[size_t(b)].items.size());
                for (qsizetype i = 0; i < size; ++i, item = item.next_sibling())
                    items[firsts[size_t(b)] + i] = item;
            }
        });
    } else {
        // Past the largest identifier each is the smallest number not in use: every ID that
        // reads as a number blocks its number, the new listings' included.
        constexpr qint64 kLargestId = std::numeric_limits<qint32>::max();
        DocumentMemory::prepare(nodeBytes);
        QSet<qint64> inUse;
        for (pugi::xml_node item = catalog.child("Item"); item; item = item.next_sibling("Item"))
            inUse.insert(LeadingNumber(AttributeText(item, "ID")));
        for (const CsvImportPlan::Batch& batch : plan.batches)
            AppendXml(catalog, batch.xml, before);
        qint64 next = first;
        qsizetype i = 0;
        for (pugi::xml_node item = before ? before.next_sibling() : catalog.first_child(); item;
             item = item.next_sibling()) {
            if (next > kLargestId)
                next = 1;
            while (inUse.contains(next))
                ++next;
            if (next > kLargestId)
                next = GetNextID(document);  // none is left: AppError Overflow
            item.prepend_attribute("ID").set_value(QByteArray::number(next).constData());
            inUse.insert(next++);
            added[i++] = item;
        }
    }
    for (const pugi::xml_node& item : added)
        document.itemAdded(item);
    return added;
}
