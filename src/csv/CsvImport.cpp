#include "csv/CsvImport.h"

#include <QHash>
#include <QSet>
#include <array>
#include <limits>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/SameRecording.h"
#include "catalog/modXMLSubs.h"
#include "csv/CsvReader.h"
#include "formats/FormatRegistry.h"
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

QByteArray Trimmed(QByteArrayView text) {
    return text.trimmed().toByteArray();
}

// A one-line value: line breaks and tabs become blanks, blanks at the ends go.
QByteArray OneLine(QByteArray value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return value.trimmed();
}

// A multi-line text as the catalog stores it: line breaks CR LF, then escaped.
QByteArray StoredText(const QByteArray& value) {
    QString text = QString::fromUtf8(value);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return EscapeText(text).toUtf8();
}

// The built-in type a name means with letter case ignored; otherwise the name as written
// (a type of the catalog's own).
QByteArray TypeName(const QByteArray& value) {
    static const char* const builtIn[] = {"Album",     "Concert",  "Bootleg",
                                          "Interview", "Outtakes", "Video"};
    for (const char* name : builtIn) {
        if (value.compare(name, Qt::CaseInsensitive) == 0)
            return QByteArray(name);
    }
    return value;
}

// "1" for a text that marks a wrong date ("1", "yes", "true", "x"), empty otherwise.
QByteArray WrongDateMark(const QByteArray& value) {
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

using Values = std::array<QByteArray, kFieldCount + 1>;

class RowReader {
  public:
    RowReader(const CsvTable& table, const CsvImportOptions& options, const QDate& today)
        : table_(table), options_(options), today_(IsoDate(today).toUtf8()) {
        for (const QString& name : options.columns) {
            const int field = name.isEmpty() ? -1 : FieldOf(name);
            fields_.push_back(field);
            if (field == kDateAdded)
                dateAddedMapped_ = true;
        }
    }

    // The row's values; `problem` names what could not be read.
    Values read(int row, QString& problem) const {
        Values values;
        const int cells = table_.cellCount(row);
        for (int c = 0; c < cells && c < int(fields_.size()); ++c) {
            const int field = fields_[size_t(c)];
            if (field < 0)
                continue;
            const QByteArrayView cell = table_.utf8Cell(row, c);
            if (cell.trimmed().isEmpty())
                continue;
            QByteArray& value = values[size_t(field)];
            if (!value.isEmpty())
                value += ", ";
            value += IsText(field) ? cell.toByteArray() : Trimmed(cell);
        }
        if (options_.headerRow && cells > int(fields_.size())) {
            for (int c = int(fields_.size()); c < cells; ++c) {
                if (!table_.utf8Cell(row, c).trimmed().isEmpty()) {
                    problem = QStringLiteral("more cells than the header row has columns");
                    break;
                }
            }
        }
        for (int f = 0; f <= kFieldCount; ++f) {
            QByteArray& value = values[size_t(f)];
            if (value.isEmpty())
                continue;
            if (IsText(f))
                value = StoredText(value);
            else
                value = OneLine(value);
        }
        values[kType] = TypeName(values[kType]);
        if (!values[kGrade].isEmpty())
            values[kGrade] = QString::fromUtf8(values[kGrade]).toUpper().toUtf8();
        if (!values[kWrongDate].isEmpty())
            values[kWrongDate] = WrongDateMark(values[kWrongDate]);
        readDate(values, problem);
        if (!values[kDateAdded].isEmpty()) {
            const std::optional<PartialDate> added =
                ReadDate(QString::fromUtf8(values[kDateAdded]), options_.dateOrder);
            if (added && added->year && added->month && added->day)
                values[kDateAdded] = added->toString().toUtf8();
        } else if (!dateAddedMapped_ && !values[kFormat].isEmpty()) {
            values[kDateAdded] = today_;
        }
        return values;
    }

  private:
    void readDate(Values& values, QString& problem) const {
        const QByteArray& text = values[kDate];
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
            values[kYear] = Number(date->year);
            values[kMonth] = Number(date->month);
            values[kDay] = Number(date->day);
        }
    }

    const CsvTable& table_;
    const CsvImportOptions& options_;
    const QByteArray today_;
    std::vector<int> fields_;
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

CsvImportPlan PlanCsvImport(const CsvTable& table, const CsvImportOptions& options,
                            const CatalogDocument& document, const FormatRegistry& formats,
                            const QDate& today) {
    CsvImportPlan plan;
    QSet<QString> catalogued;
    for (const pugi::xml_node& item : document.listings())
        catalogued.insert(DuplicateKeyOf(item));
    QSet<QString> newFormats;

    const RowReader reader(table, options, today);
    for (int row = options.headerRow ? 1 : 0; row < table.rowCount(); ++row) {
        if (table.isBlankRow(row))
            continue;
        QString problem;
        const Values values = reader.read(row, problem);
        const auto text = [&](int field) { return QString::fromUtf8(values[size_t(field)]); };
        const QString format = text(kFormat);
        if (catalogued.contains(DuplicateKey(text(kType), text(kYear), text(kMonth), text(kDay),
                                             text(kVenue), text(kSource), format))) {
            ++plan.duplicates;
            continue;
        }
        if (!problem.isEmpty())
            plan.problems.append({row + 1, problem});
        if (!format.isEmpty() && formats.FindFormat(format) < 0 && !newFormats.contains(format)) {
            newFormats.insert(format);
            plan.newFormats.append(format);
        }
        CsvImportPlan::Listing listing;
        listing.row = row + 1;
        listing.ends.reserve(kFieldCount);
        for (int f = 0; f < kFieldCount; ++f) {
            listing.values += values[size_t(f)];
            listing.ends.push_back(int(listing.values.size()));
        }
        plan.listings.push_back(std::move(listing));
    }
    return plan;
}

QVector<pugi::xml_node> ApplyCsvImport(const CsvImportPlan& plan, CatalogDocument& document,
                                       const std::function<void(const QString&)>& registerFormat) {
    for (const QString& format : plan.newFormats)
        registerFormat(format);
    QVector<pugi::xml_node> added;
    added.reserve(qsizetype(plan.listings.size()));
    pugi::xml_node catalog = document.catalog();
    qint64 next = GetNextID(document);
    for (const CsvImportPlan::Listing& listing : plan.listings) {
        // Past the largest identifier the next one is the smallest not in use.
        if (next > std::numeric_limits<qint32>::max())
            next = GetNextID(document);
        pugi::xml_node item = catalog.append_child("Item");
        item.append_attribute("ID").set_value(QByteArray::number(next).constData());
        ++next;
        int start = 0;
        for (int f = 0; f < kFieldCount; ++f) {
            const int end = listing.ends[size_t(f)];
            if (end > start) {
                const char* value = listing.values.constData() + start;
                if (IsText(f))
                    item.append_child(kFieldNames[f])
                        .text()
                        .set(QByteArray(value, end - start).constData());
                else
                    item.append_attribute(kFieldNames[f]).set_value(value, size_t(end - start));
            }
            start = end;
        }
        added.append(item);
    }
    return added;
}
