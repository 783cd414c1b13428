#include "csv/CsvWriter.h"

#include <QIODevice>
#include <cstring>

#include "support/FileReplace.h"

namespace {

bool NeedsQuotes(const char* text, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// The most bytes a field of `size` bytes can take: every byte a doubled quotation mark, and
// the two that enclose the field.
constexpr qsizetype MostBytes(qsizetype size) {
    return 2 * size + 2;
}

// Puts the field at `out`, which has room for MostBytes(size); returns the end.
char* PutField(char* out, const char* text, qsizetype size) {
    if (size == 0)
        return out;
    if (!NeedsQuotes(text, size)) {
        memcpy(out, text, size_t(size));
        return out + size;
    }
    *out++ = '"';
    const char* end = text + size;
    while (text < end) {
        const char* quote = static_cast<const char*>(memchr(text, '"', size_t(end - text)));
        const char* stop = quote ? quote + 1 : end;
        memcpy(out, text, size_t(stop - text));
        out += stop - text;
        if (quote)
            *out++ = '"';
        text = stop;
    }
    *out++ = '"';
    return out;
}

// A row of one empty field would be a blank line, which readers skip.
constexpr char kEmptyField[] = "\"\"";

}  // namespace

CsvWriter::CsvWriter(Part part) {
    if (part == Part::Start)
        bytes_ = QByteArray("\xEF\xBB\xBF");
}

// The writer's size grows by `most` bytes for the caller to fill; used() then gives back what
// was not filled. The array grows by doubling, so making room costs little.
char* CsvWriter::room(qsizetype most) {
    const qsizetype at = bytes_.size();
    bytes_.resize(at + most);
    return bytes_.data() + at;
}

void CsvWriter::used(const char* end) {
    bytes_.resize(end - bytes_.constData());
}

void CsvWriter::addField(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    addUtf8Field(utf8.constData(), utf8.size());
}

void CsvWriter::addUtf8Field(const char* text, qsizetype size) {
    char* out = room(1 + MostBytes(size));
    if (fieldsInRow_ == 0)
        firstFieldEmpty_ = size == 0;
    else
        *out++ = ',';
    ++fieldsInRow_;
    used(PutField(out, text, size));
}

void CsvWriter::endRow() {
    if (fieldsInRow_ == 1 && firstFieldEmpty_)
        bytes_ += kEmptyField;
    bytes_ += "\r\n";
    fieldsInRow_ = 0;
}

void CsvWriter::addRow(const QStringList& fields) {
    for (const QString& field : fields)
        addField(field);
    endRow();
}

void CsvWriter::addUtf8Row(const QByteArrayView* fields, qsizetype count) {
    qsizetype most = qsizetype(sizeof kEmptyField) + 2;
    for (qsizetype i = 0; i < count; ++i)
        most += 1 + MostBytes(fields[i].size());
    char* out = room(most);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            *out++ = ',';
        out = PutField(out, fields[i].data(), fields[i].size());
    }
    if (count == 1 && fields[0].isEmpty()) {
        memcpy(out, kEmptyField, 2);
        out += 2;
    }
    *out++ = '\r';
    *out++ = '\n';
    used(out);
}

bool CsvWriter::save(const QString& path, QString* error) const {
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes_) == bytes_.size(); }, error);
}
