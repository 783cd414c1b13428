#include "csv/CsvReader.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "support/LargePages.h"
#include "support/ParallelFor.h"

namespace {

// True when `holds(stretch)` is for every stretch of the text, looked at side by side in a
// large text. No stretch starts inside a UTF-8 sequence, so that the text is valid UTF-8
// when every stretch is.
template <typename Holds>
bool HoldsForEveryStretch(QByteArrayView text, const Holds& holds) {
    constexpr qsizetype kSmallestStretch = 8 << 20;
    const int stretches =
        RangeCount(int(std::min<qsizetype>(text.size() / (kSmallestStretch / 16), 1 << 30)), 16);
    std::vector<qsizetype> cuts{0};
    for (int k = 1; k < stretches; ++k) {
        qsizetype cut = text.size() * k / stretches;
        while (cut > cuts.back() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // a continuation byte
        cuts.push_back(cut);
    }
    cuts.push_back(text.size());
    std::atomic_bool all{true};
    ParallelFor(stretches, stretches, [&](int k, int, int) {
        if (!holds(text.sliced(cuts[size_t(k)], cuts[size_t(k) + 1] - cuts[size_t(k)])))
            all = false;
    });
    return all;
}

// Text holds no NUL and few other control characters; a file that does is no CSV file. The
// NUL is looked for in the whole file, the others in its start.
bool LooksLikeText(QByteArrayView utf8) {
    if (!HoldsForEveryStretch(utf8, [](QByteArrayView part) { return !part.contains('\0'); }))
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

// Builds a CsvTable from UTF-8 text. A large text is read in stretches side by side, each
// from the first line start in it; a stretch whose start turns out not to be a row's start
// (it was inside a quoted field with line breaks) is read again from where the row before it
// ends, so the table is the one a reading from the start gives.
class CsvParser {
  public:
    // Parses `utf8` from `begin` on (after a byte-order mark the table keeps).
    CsvParser(QByteArray utf8, qsizetype begin, char delimiter)
        : begin_(begin), delimiter_(delimiter) {
        table_.text_ = std::move(utf8);
    }

    std::optional<CsvTable> parse(QString* error) {
        const QByteArray& text = table_.text_;
        const qsizetype n = text.size();
        // Stretches of 4 MB at least, one per core at most.
        constexpr qsizetype kSmallestStretch = 4 << 20;
        const int stretches = RangeCount(
            int(std::min<qsizetype>((n - begin_) / (kSmallestStretch / 16), 1 << 30)), 16);
        const std::vector<qsizetype> starts = stretchStarts(stretches);
        std::vector<Rows> parts(static_cast<size_t>(stretches));
        ParallelFor(stretches, stretches, [&](int, int first, int last) {
            for (int k = first; k < last; ++k)
                parts[size_t(k)] = rows(starts[size_t(k)], starts[size_t(k) + 1]);
        });
        int rowsBefore = 0;
        for (int k = 0; k < stretches; ++k) {
            if (k > 0 && parts[size_t(k) - 1].end != starts[size_t(k)])
                parts[size_t(k)] = rows(parts[size_t(k) - 1].end, starts[size_t(k) + 1]);
            if (parts[size_t(k)].unclosed)
                return fail(error, rowsBefore + int(parts[size_t(k)].rowEnds.size()) + 1);
            rowsBefore += int(parts[size_t(k)].rowEnds.size());
        }
        join(parts);
        return std::move(table_);
    }

  private:
    using Cell = CsvTable::Cell;

    // Where each of the stretches starts (and, last, the text's end): the first line start
    // outside quotation marks after an even share of the text, the marks before it counted.
    // A mark inside a field that is not quoted can mislead the count: the reading finds that.
    std::vector<qsizetype> stretchStarts(int stretches) const {
        const QByteArray& text = table_.text_;
        const qsizetype n = text.size();
        if (stretches == 1)
            return {begin_, n};
        std::vector<qsizetype> shares;
        for (int k = 0; k <= stretches; ++k)
            shares.push_back(begin_ + (n - begin_) * k / stretches);
        std::vector<qsizetype> quotes(size_t(stretches), 0);
        ParallelFor(stretches, stretches, [&](int, int first, int last) {
            for (int k = first; k < last; ++k) {
                const char* at = text.constData() + shares[size_t(k)];
                const char* const end = text.constData() + shares[size_t(k) + 1];
                while ((at = static_cast<const char*>(memchr(at, '"', size_t(end - at))))) {
                    ++quotes[size_t(k)];
                    ++at;
                }
            }
        });
        std::vector<qsizetype> starts{begin_};
        qsizetype quotesBefore = 0;
        for (int k = 1; k < stretches; ++k) {
            quotesBefore += quotes[size_t(k) - 1];
            bool quoted = quotesBefore % 2 != 0;
            qsizetype i = std::max(shares[size_t(k)], starts.back());
            for (; i < n; ++i) {
                const char c = text[i];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && (c == '\n' || c == '\r'))
                    break;
            }
            if (i + 1 < n && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            starts.push_back(std::min(n, i + 1));
        }
        starts.push_back(n);
        return starts;
    }

    // The rows read from a row's start on.
    struct Rows {
        CsvTable::Cells cells;  // the rewritten ones' starts are in `rewritten`
        QByteArray rewritten;
        std::vector<int> rowEnds;  // the number of cells after each row
        int columns = 0;
        qsizetype end = 0;      // where the next row starts
        bool unclosed = false;  // the next row has a quoted field that is never closed
    };

    // The rows from `start`, a row's start, up to the first that starts at `stop` or after.
    Rows rows(qsizetype start, qsizetype stop) const {
        const QByteArray& text = table_.text_;
        const qsizetype n = text.size();
        Rows read;
        read.end = start;
        if (start >= stop)
            return read;  // the row before ran past this stretch
        read.cells.reserve(size_t((stop - start) / 8));
        qsizetype i = start;
        int rowStart = 0;
        while (i < n) {
            // One field.
            if (text[i] == '"') {
                if (!quotedField(i, read)) {
                    read.unclosed = true;
                    break;
                }
            } else {
                const qsizetype from = i;
                while (i < n && text[i] != delimiter_ && text[i] != '\n' && text[i] != '\r')
                    ++i;
                read.cells.push_back({from, false, i - from});
            }
            // What follows it.
            if (i < n && text[i] == delimiter_) {
                ++i;
                if (i == n)
                    read.cells.push_back({i, false, 0});  // an empty last field
                continue;
            }
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n')
                ++i;
            endRow(read, rowStart);
            if (i >= stop)
                break;
        }
        if (!read.unclosed && i >= n && rowStart != int(read.cells.size()))
            endRow(read, rowStart);
        read.end = i;
        return read;
    }

    // A field in quotation marks starting at `i`; `i` ends after it. Text between its
    // closing mark and the next delimiter is kept as part of the field.
    bool quotedField(qsizetype& i, Rows& read) const {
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
            read.cells.push_back({start, false, closing - start});
            return true;
        }
        QByteArray& out = read.rewritten;
        const qsizetype outStart = out.size();
        for (qsizetype k = start; k < closing; ++k) {
            out += text[k];
            if (text[k] == '"')
                ++k;  // the second of a doubled mark
        }
        out.append(text.constData() + i, end - i);
        read.cells.push_back({outStart, true, out.size() - outStart});
        i = end;
        return true;
    }

    static void endRow(Rows& read, int& rowStart) {
        const int cells = int(read.cells.size());
        read.columns = std::max(read.columns, cells - rowStart);
        read.rowEnds.push_back(cells);
        rowStart = cells;
    }

    // The stretches' rows one after another in the table, copied side by side.
    void join(std::vector<Rows>& read) {
        if (read.size() == 1) {
            Rows& only = read.front();
            table_.cells_ = std::move(only.cells);
            table_.rewritten_ = std::move(only.rewritten);
            table_.rowStarts_.insert(table_.rowStarts_.end(), only.rowEnds.begin(),
                                     only.rowEnds.end());
            table_.columns_ = only.columns;
            return;
        }
        std::vector<size_t> cellsBefore, rowsBefore;
        std::vector<qsizetype> rewrittenBefore;
        size_t cells = 0, rows = 0;
        for (const Rows& stretch : read) {
            cellsBefore.push_back(cells);
            rowsBefore.push_back(rows);
            rewrittenBefore.push_back(table_.rewritten_.size());
            cells += stretch.cells.size();
            rows += stretch.rowEnds.size();
            table_.rewritten_ += stretch.rewritten;
            table_.columns_ = std::max(table_.columns_, stretch.columns);
        }
        table_.cells_.resize(cells);
        table_.rowStarts_.resize(rows + 1);
        const int stretches = int(read.size());
        ParallelFor(stretches, stretches, [&](int, int first, int last) {
            for (int k = first; k < last; ++k) {
                Rows& stretch = read[size_t(k)];
                Cell* out = table_.cells_.data() + cellsBefore[size_t(k)];
                for (Cell cell : stretch.cells) {
                    if (cell.rewritten)
                        cell.start += rewrittenBefore[size_t(k)];
                    *out++ = cell;
                }
                int* rowEnds = table_.rowStarts_.data() + rowsBefore[size_t(k)] + 1;
                for (const int end : stretch.rowEnds)
                    *rowEnds++ = int(cellsBefore[size_t(k)]) + end;
                stretch = Rows();
            }
        });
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
    // UTF-8, with or without a byte-order mark, is read where it is: the table shares the
    // bytes, which spares a copy of the whole file. Anything else is made UTF-8 first.
    constexpr QByteArrayView kBom("\xEF\xBB\xBF");
    const qsizetype mark = bytes.startsWith(kBom) ? kBom.size() : 0;
    const bool utf8AsIs = HoldsForEveryStretch(
        QByteArrayView(bytes).sliced(mark), [](QByteArrayView part) { return IsValidUtf8(part); });
    QByteArray utf8 = utf8AsIs ? bytes : ToUtf8(bytes, &file.encoding);
    const qsizetype begin = utf8AsIs ? mark : 0;
    if (utf8AsIs)
        file.encoding = mark ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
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

std::optional<QByteArray> ReadFileInStretches(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Stretches of 8 MB at least, one per core at most, each read through a handle of its own.
    constexpr qint64 kSmallestStretch = 8 << 20;
    const qint64 size = file.isSequential() ? 0 : file.size();
    const int stretches =
        RangeCount(int(std::min<qint64>(size / (kSmallestStretch / 16), 1 << 30)), 16);
    if (stretches > 1) {
        QByteArray bytes(size, Qt::Uninitialized);
        char* const out = bytes.data();
        PreferLargePages(out, size_t(size));
        std::atomic_bool whole{true};
        ParallelFor(stretches, stretches, [&](int k, int, int) {
            const qint64 from = size * k / stretches, to = size * (k + 1) / stretches;
            QFile stretch(path);
            if (!stretch.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !stretch.seek(from) ||
                stretch.read(out + from, to - from) != to - from)
                whole = false;
        });
        // A file that changed meanwhile, or a stretch that failed, is read again in one go.
        if (whole && file.size() == size)
            return bytes;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<CsvFile> ReadCsvFile(const QString& path, char delimiter, QString* error) {
    const std::optional<QByteArray> bytes = ReadFileInStretches(path, error);
    if (!bytes)
        return std::nullopt;
    return ReadCsvBytes(*bytes, delimiter, error);
}
