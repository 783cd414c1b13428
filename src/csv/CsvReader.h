#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "support/LargePages.h"
#include "support/TextEncoding.h"

// The rows of a CSV file, each cell as UTF-8 text. Rows may have any number of cells (a
// cell beyond a row's end reads as empty); a blank line is a row of one empty cell.
class CsvTable {
  public:
    int rowCount() const { return int(rowStarts_.size()) - 1; }
    int cellCount(int row) const { return rowStarts_[size_t(row) + 1] - rowStarts_[size_t(row)]; }
    // The number of cells of the widest row.
    int columnCount() const { return columns_; }
    QByteArrayView utf8Cell(int row, int column) const;
    QString cell(int row, int column) const { return QString::fromUtf8(utf8Cell(row, column)); }
    QStringList row(int row) const;
    // True when every cell of the row is empty.
    bool isBlankRow(int row) const;

  private:
    friend class CsvParser;
    // A file holds some twenty cells a row: a cell is kept in 16 bytes.
    struct Cell {
        qint64 start : 63;
        quint64 rewritten : 1;  // in rewritten_ (it held doubled quotation marks)
        qsizetype size;
    };
    static_assert(sizeof(Cell) == 16);
    // Leaves new elements as they are: the cells of a large file are written once, by the
    // threads that read them, not zeroed first by one.
    template <typename T>
    struct Unfilled : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = Unfilled<U>;
        };
        Unfilled() = default;
        template <typename U>
        Unfilled(const Unfilled<U>&) {}
        T* allocate(size_t n) {
            T* const cells = std::allocator<T>::allocate(n);
            PreferLargePages(cells, n * sizeof(T));
            return cells;
        }
        template <typename U, typename... Args>
        void construct(U* at, Args&&... args) {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
        template <typename U>
        void construct(U* at) {
            ::new (static_cast<void*>(at)) U;
        }
    };
    using Cells = std::vector<Cell, Unfilled<Cell>>;
    QByteArray text_;  // the file's bytes, shared with the caller's (a byte-order mark kept)
    QByteArray rewritten_;
    Cells cells_;
    std::vector<int> rowStarts_{0};
    int columns_ = 0;
};

// The delimiters a CSV file may use, in the order they are preferred.
inline constexpr char kCsvDelimiters[] = {',', ';', '\t'};

// The delimiter the text's first rows use most consistently: comma, semicolon or tab
// (a comma when none of them is used).
char DetectCsvDelimiter(QByteArrayView utf8);

// Parses UTF-8 text without a byte-order mark. Fields in quotation marks may hold the
// delimiter, quotation marks written twice and line breaks; rows end in CR LF, LF or CR.
// None (with `error`) when a quoted field is never closed.
std::optional<CsvTable> ParseCsv(QByteArray utf8, char delimiter, QString* error = nullptr);

struct CsvFile {
    CsvTable table;
    char delimiter = ',';
    TextEncoding encoding = TextEncoding::Utf8;
};

// A CSV file read whole: its encoding found (UTF-8 with or without a byte-order mark,
// UTF-16 with one, otherwise windows-1252), its delimiter detected unless `delimiter` is
// given (not 0), its rows parsed. None, with the reason in `error`, for a file that cannot
// be read, holds no rows, or is no text (a program, a picture, a compressed file).
std::optional<CsvFile> ReadCsvBytes(const QByteArray& bytes, char delimiter = 0,
                                    QString* error = nullptr);
// The bytes of a file, a large one read in stretches side by side; none, with the reason in
// `error`, when it cannot be read.
std::optional<QByteArray> ReadFileInStretches(const QString& path, QString* error = nullptr);
std::optional<CsvFile> ReadCsvFile(const QString& path, char delimiter = 0,
                                   QString* error = nullptr);
