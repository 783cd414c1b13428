#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Every CSV file the program writes is made here: RFC 4180 (fields separated by commas; a
// field holding a comma, a quotation mark, CR or LF enclosed in quotation marks, its own
// quotation marks doubled; rows ending in CR LF), UTF-8 with a byte-order mark so that
// spreadsheets read accented letters right.
class CsvWriter {
  public:
    // A file's writer starts it with the byte-order mark; the writer of a part that goes
    // after another's (rows made side by side) does not.
    enum class Part { Start, Continuation };
    explicit CsvWriter(Part part = Part::Start);

    // The next field of the current row.
    void addField(QStringView text);
    // The same for text that is UTF-8 already (catalog values as the document holds them).
    void addUtf8Field(const char* text, qsizetype size);
    void endRow();
    void addRow(const QStringList& fields);
    // A whole row of UTF-8 fields in one go, the road of a large export; only between rows.
    void addUtf8Row(const QByteArrayView* fields, qsizetype count);

    const QByteArray& bytes() const { return bytes_; }
    void reserve(qsizetype size) { bytes_.reserve(size); }
    // Starts afresh, keeping the memory, once what was written so far was handed on (a large
    // file goes to the disk in parts while the rest is made). Only between rows.
    void clear() { bytes_.resize(0); }

    // Writes the file through the program's safe replace: the file that was there stays
    // whole unless the new one was completely written. False (with `error`) on failure.
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    char* room(qsizetype most);
    void used(const char* end);

    QByteArray bytes_;
    int fieldsInRow_ = 0;
    bool firstFieldEmpty_ = false;
};
