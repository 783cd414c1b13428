#include "csv/CsvReader.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Text holds no NUL and few other control characters; a file that does is no CSV file. The
// NUL is looked for in the whole file, the others in its start.
bool LooksLikeText(QByteArrayView utf8) {
    if (utf8.contains('\0'))
        return false;
    const QByteArrayView start = utf8.first(std::min<qsizetype>(utf8.size(), 64 * 1024));
    qsizetype controls = 0;
    for (const char c : start) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f')
            ++controls;
    }
    return controls * 100 <= start.size();
}

// Delimiters per row of the first rows of the text (outside quotation marks).
std::vector<int> DelimitersPerRow(QByteArrayView text, char delimiter, int rows) {
    std::vector<int> counts(1, 0);
    bool quoted = false;
    for (qsizetype i = 0; i < text.size() && int(counts.size()) <= rows; ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == delimiter) {
            ++counts.back();
        } else if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            counts.push_back(0);
        }
    }
    if (counts.size() > 1 && counts.back() == 0)
        counts.pop_back();  // the line end of the last row
    return counts;
}

}  // namespace

// Builds a CsvTable from UTF-8 text.
class CsvParser {
  public:
    // Parses `utf8` from `begin` on (after a byte-order mark the table keeps).
    CsvParser(QByteArray utf8, qsizetype begin, char delimiter)
        : begin_(begin), delimiter_(delimiter) {
        table_.text_ = std::move(utf8);
        table_.cells_.reserve(size_t((table_.text_.size() - begin) / 8));
    }

    std::optional<CsvTable> parse(QString* error) {
        const QByteArray& text = table_.text_;
        const qsizetype n = text.size();
        qsizetype i = begin_;
        int row = 1;
        while (i < n) {
            // One field.
            if (text[i] == '"') {
                if (!quotedField(i))
                    return fail(error, row);
            } else {
                const qsizetype start = i;
                while (i < n && text[i] != delimiter_ && text[i] != '\n' && text[i] != '\r')
                    ++i;
                table_.cells_.push_back({start, false, i - start});
            }
            // What follows it.
            if (i < n && text[i] == delimiter_) {
                ++i;
                if (i == n)
                    table_.cells_.push_back({i, false, 0});  // an empty last field
                continue;
            }
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n')
                ++i;
            endRow();
            ++row;
        }
        if (table_.rowStarts_.back() != int(table_.cells_.size()))
            endRow();
        return std::move(table_);
    }

  private:
    // A field in quotation marks starting at `i`; `i` ends after it. Text between its
    // closing mark and the next delimiter is kept as part of the field.
    bool quotedField(qsizetype& i) {
        const QByteArray& text = table_.text_;
        const qsizetype n = text.size();
        const qsizetype start = ++i;
        bool rewrite = false;
        for (;;) {
            const char* quote =
                static_cast<const char*>(memchr(text.constData() + i, '"', size_t(n - i)));
            if (!quote)
                return false;
            i = quote - text.constData() + 1;
            if (i < n && text[i] == '"') {
                rewrite = true;
                ++i;
                continue;
            }
            break;
        }
        const qsizetype closing = i - 1;
        qsizetype end = i;
        while (end < n && text[end] != delimiter_ && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (!rewrite && end == i) {
            table_.cells_.push_back({start, false, closing - start});
            return true;
        }
        QByteArray& out = table_.rewritten_;
        const qsizetype outStart = out.size();
        for (qsizetype k = start; k < closing; ++k) {
            out += text[k];
            if (text[k] == '"')
                ++k;  // the second of a doubled mark
        }
        out.append(text.constData() + i, end - i);
        table_.cells_.push_back({outStart, true, out.size() - outStart});
        i = end;
        return true;
    }

    void endRow() {
        const int cells = int(table_.cells_.size());
        table_.columns_ = std::max(table_.columns_, cells - table_.rowStarts_.back());
        table_.rowStarts_.push_back(cells);
    }

    std::optional<CsvTable> fail(QString* error, int row) {
        if (error)
            *error = QStringLiteral("A quoted field in row %1 is never closed.").arg(row);
        return std::nullopt;
    }

    CsvTable table_;
    qsizetype begin_;
    char delimiter_;
};

QByteArrayView CsvTable::utf8Cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= cellCount(row))
        return {};
    const Cell& cell = cells_[size_t(rowStarts_[size_t(row)] + column)];
    const QByteArray& from = cell.rewritten ? rewritten_ : text_;
    return QByteArrayView(from.constData() + cell.start, cell.size);
}

QStringList CsvTable::row(int row) const {
    QStringList cells;
    for (int c = 0; c < cellCount(row); ++c)
        cells.append(cell(row, c));
    return cells;
}

bool CsvTable::isBlankRow(int row) const {
    for (int c = 0; c < cellCount(row); ++c) {
        if (!utf8Cell(row, c).trimmed().isEmpty())
            return false;
    }
    return true;
}

char DetectCsvDelimiter(QByteArrayView utf8) {
    constexpr int kRows = 20;
    const QByteArrayView sample = utf8.first(std::min<qsizetype>(utf8.size(), 64 * 1024));
    char best = ',';
    int bestRows = 0, bestCount = 0;
    for (const char delimiter : kCsvDelimiters) {
        const std::vector<int> counts = DelimitersPerRow(sample, delimiter, kRows);
        if (counts.empty() || counts.front() == 0)
            continue;
        // The rows that split into as many fields as the first.
        const int rows = int(std::count(counts.begin(), counts.end(), counts.front()));
        if (rows > bestRows || (rows == bestRows && counts.front() > bestCount)) {
            best = delimiter;
            bestRows = rows;
            bestCount = counts.front();
        }
    }
    return best;
}

std::optional<CsvTable> ParseCsv(QByteArray utf8, char delimiter, QString* error) {
    return CsvParser(std::move(utf8), 0, delimiter).parse(error);
}

std::optional<CsvFile> ReadCsvBytes(const QByteArray& bytes, char delimiter, QString* error) {
    const auto fail = [&](const QString& reason) -> std::optional<CsvFile> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    CsvFile file;
    // UTF-8 after a byte-order mark is read where it is: the table shares the bytes, which
    // spares a copy of the whole file.
    constexpr QByteArrayView kBom("\xEF\xBB\xBF");
    const bool utf8AfterBom =
        bytes.startsWith(kBom) && IsValidUtf8(QByteArrayView(bytes).sliced(kBom.size()));
    QByteArray utf8 = utf8AfterBom ? bytes : ToUtf8(bytes, &file.encoding);
    const qsizetype begin = utf8AfterBom ? kBom.size() : 0;
    if (utf8AfterBom)
        file.encoding = TextEncoding::Utf8WithBom;
    const QByteArrayView text = QByteArrayView(utf8).sliced(begin);
    if (!LooksLikeText(text))
        return fail(QStringLiteral("The file is not a CSV file."));
    file.delimiter = delimiter ? delimiter : DetectCsvDelimiter(text);
    std::optional<CsvTable> table = CsvParser(std::move(utf8), begin, file.delimiter).parse(error);
    if (!table)
        return std::nullopt;
    int filled = 0;
    for (int r = 0; r < table->rowCount() && filled == 0; ++r)
        filled += table->isBlankRow(r) ? 0 : 1;
    if (filled == 0)
        return fail(QStringLiteral("The file holds no rows."));
    file.table = std::move(*table);
    return file;
}

std::optional<CsvFile> ReadCsvFile(const QString& path, char delimiter, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return ReadCsvBytes(bytes, delimiter, error);
}
