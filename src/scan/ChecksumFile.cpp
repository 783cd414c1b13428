/*
 * Turns checksum files into names with digests, writes such lines back as .ffp text, and computes
 * the MD5 of a file. ParseChecksumFile splits the decoded text and gives each line to the parser
 * for the file's kind. The parsers share one form of result, "/" between folders and a lower-case
 * digest, so callers can compare plain strings. A line that its parser rejects is counted, not
 * treated as an error.
 */
#include "scan/ChecksumFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include "scan/TextFileDecoding.h"
#include "support/TextEncoding.h"

std::optional<ChecksumKind> ChecksumKindOf(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".md5"), Qt::CaseInsensitive))
        return ChecksumKind::Md5;
    if (fileName.endsWith(QLatin1String(".ffp"), Qt::CaseInsensitive))
        return ChecksumKind::Ffp;
    if (fileName.endsWith(QLatin1String(".st5"), Qt::CaseInsensitive))
        return ChecksumKind::St5;
    return std::nullopt;
}

namespace {

bool IsHexDigest(QStringView text) {
    // An MD5 has 128 bits, which makes 32 hex digits. Either letter case passes; the parsers lower
    // it afterwards.
    if (text.size() != 32)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    return true;
}

// Checksum files made on Windows separate folders with "\".
QString PortableName(QString name) {
    return name.replace(u'\\', u'/');
}

// md5sum starts a line with "\" when it escaped a backslash or a line break in the name.
QString UnescapeMd5sumName(const QString& name) {
    QString plain;
    // Takes a backslash together with the character after it, so two backslashes followed by n
    // give one backslash and the letter n, not a line break. A lone backslash at the end is kept.
    for (int i = 0; i < name.size(); ++i) {
        if (name[i] == u'\\' && i + 1 < name.size()) {
            const QChar next = name[++i];
            plain += next == u'n' ? QChar(u'\n') : next;
        } else {
            plain += name[i];
        }
    }
    return plain;
}

std::optional<ChecksumLine> ParseMd5Line(QString line) {
    bool escaped = false;
    if (line.startsWith(u'\\')) {
        escaped = true;
        line.remove(0, 1);
    }
    // The shortest line is 32 digits, a space and one more character, hence 34; the size test also
    // guards the access to line[32].
    if (line.size() < 34 || !IsHexDigest(QStringView(line).left(32)) || line[32] != u' ')
        return std::nullopt;
    // "<hex> *name" (binary mode) or "<hex>  name" (text mode).
    QString name = line.mid(33);
    // Removes just one marker character, so further blanks at the start stay part of the name.
    if (name.startsWith(u'*') || name.startsWith(u' '))
        name.remove(0, 1);
    // A line such as "<hex> *" is long enough but has no name left once the marker is gone.
    if (name.isEmpty())
        return std::nullopt;
    // Must come before PortableName, which would otherwise turn the backslashes of the escapes
    // into "/".
    if (escaped)
        name = UnescapeMd5sumName(name);
    return ChecksumLine{PortableName(name), line.left(32).toLower()};
}

std::optional<ChecksumLine> ParseFfpLine(const QString& line) {
    // The name may itself hold ":"; the fingerprint follows the last one.
    const int colon = line.lastIndexOf(u':');
    // Covers both a missing colon (-1) and an empty name (0).
    if (colon <= 0)
        return std::nullopt;
    const QString hex = line.mid(colon + 1).trimmed();
    if (!IsHexDigest(hex))
        return std::nullopt;
    return ChecksumLine{PortableName(line.left(colon)), hex.toLower()};
}

std::optional<ChecksumLine> ParseSt5Line(const QString& line) {
    // Static, so the pattern is set up once and not for each line.
    static const QRegularExpression form(
        QStringLiteral("^([0-9A-Fa-f]{32})\\s+\\[shntool\\]\\s+(.+)$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return ChecksumLine{PortableName(match.captured(2)), match.captured(1).toLower()};
}

}  // namespace

ChecksumList ParseChecksumFile(const QByteArray& bytes, ChecksumKind kind) {
    ChecksumList list;
    list.kind = kind;
    for (const QString& raw : SplitLines(DecodeText(bytes))) {
        // Names can end in blanks; only the line break's leftovers are dropped.
        const QString line = raw.startsWith(u' ') || raw.startsWith(u'\t') ? raw.trimmed() : raw;
        // Blank lines and comments are skipped here, before parsing, so they do not add to
        // unreadLines.
        if (line.trimmed().isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        std::optional<ChecksumLine> parsed;
        switch (kind) {
            case ChecksumKind::Md5:
                parsed = ParseMd5Line(line);
                break;
            case ChecksumKind::Ffp:
                parsed = ParseFfpLine(line);
                break;
            case ChecksumKind::St5:
                parsed = ParseSt5Line(line);
                break;
        }
        if (parsed)
            list.lines.append(*parsed);
        else
            ++list.unreadLines;
    }
    return list;
}

QByteArray FfpFileText(const QVector<ChecksumLine>& lines) {
    QByteArray text;
    // ParseFfpLine can read this back even if the name holds a colon, because it splits at the
    // last one.
    for (const ChecksumLine& line : lines)
        text += line.fileName.toUtf8() + ':' + line.hex.toLatin1() + "\r\n";
    return text;
}

std::optional<QString> FileMd5Hex(const QString& path, const std::atomic_bool* cancel) {
    QFile file(path);
    // Each read already asks for a large block, so QFile's own buffer would bring nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // Large blocks keep the system calls few; one block stays well inside the caches.
    constexpr qint64 kBlock = 1 << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (;;) {
        // Asked before each block, so a cancel takes effect within 1 MiB of reading. Callers get
        // the same empty result as for a read error and must look at the flag to tell them apart.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 read = file.read(buffer.data(), kBlock);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        // Hashes only the bytes just read: a file of 2.5 MiB can come as 1, 1 and 0.5 MiB, and the
        // rest of the buffer then holds old data. An empty file gets the MD5 of no data.
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}
