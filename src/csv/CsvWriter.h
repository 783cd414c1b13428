#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Every CSV file the program writes is made here: RFC 4180 (fields separated by commas; a
// field holding a comma, a quotation mark, CR or LF enclosed in quotation marks, its own
// quotation marks doubled; rows ending in CR LF), UTF-8 with a byte-order mark so that
// spreadsheets read accented letters right.
class CsvWriter {
  public:
    CsvWriter();

    // The next field of the current row.
    void addField(QStringView text);
    // The same for text that is UTF-8 already (catalog values as the document holds them).
    void addUtf8Field(const char* text, qsizetype size);
    void endRow();
    void addRow(const QStringList& fields);

    const QByteArray& bytes() const { return bytes_; }
    // Lets go of what was written so far (a large file goes to the disk in parts).
    void clear() { bytes_.clear(); }
    void reserve(qsizetype size) { bytes_.reserve(size); }

    // Writes the file through the program's safe replace: the file that was there stays
    // whole unless the new one was completely written. False (with `error`) on failure.
    bool save(const QString& path, QString* error = nullptr) const;
    // The same for a file written in parts: `write` adds rows and hands each part to
    // `flush`, which puts it into the file and clears the writer.
    using Flush = std::function<bool()>;
    bool save(const QString& path, const std::function<bool(CsvWriter&, const Flush&)>& write,
              QString* error = nullptr);

  private:
    void separate();

    QByteArray bytes_;
    int fieldsInRow_ = 0;
    qsizetype rowStart_ = 0;
};
