#include "csv/CsvWriter.h"

#include <QIODevice>
#include <cstring>

#include "support/modGlobal.h"

namespace {

bool NeedsQuotes(const char* text, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

}  // namespace

CsvWriter::CsvWriter() : bytes_("\xEF\xBB\xBF") {}

void CsvWriter::separate() {
    if (fieldsInRow_ == 0)
        rowStart_ = bytes_.size();
    else
        bytes_ += ',';
    ++fieldsInRow_;
}

void CsvWriter::addField(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    addUtf8Field(utf8.constData(), utf8.size());
}

void CsvWriter::addUtf8Field(const char* text, qsizetype size) {
    separate();
    if (!NeedsQuotes(text, size)) {
        bytes_.append(text, size);
        return;
    }
    bytes_ += '"';
    const char* end = text + size;
    while (text < end) {
        const char* quote = static_cast<const char*>(memchr(text, '"', size_t(end - text)));
        const char* stop = quote ? quote + 1 : end;
        bytes_.append(text, stop - text);
        if (quote)
            bytes_ += '"';
        text = stop;
    }
    bytes_ += '"';
}

void CsvWriter::endRow() {
    // A row of one empty field would be a blank line, which readers skip.
    if (fieldsInRow_ == 1 && bytes_.size() == rowStart_)
        bytes_ += "\"\"";
    bytes_ += "\r\n";
    fieldsInRow_ = 0;
}

void CsvWriter::addRow(const QStringList& fields) {
    for (const QString& field : fields)
        addField(field);
    endRow();
}

bool CsvWriter::save(const QString& path, QString* error) const {
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes_) == bytes_.size(); }, error);
}

bool CsvWriter::save(const QString& path,
                     const std::function<bool(CsvWriter&, const Flush&)>& write, QString* error) {
    return ReplaceFile(
        path,
        [&](QIODevice& file) {
            const Flush flush = [&] {
                const bool written = file.write(bytes_) == bytes_.size();
                clear();
                return written;
            };
            return write(*this, flush) && flush();
        },
        error);
}
