#include "catalog/CatalogFileText.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "support/ParallelFor.h"
#include "support/TextEncoding.h"

namespace {

const QByteArray kReplacement("\xEF\xBF\xBD");

enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct Detected {
    Encoding encoding = Encoding::Utf8;
    int byteOrderMark = 0;  // its length, 0 without one
};

bool Starts(QByteArrayView bytes, const char* prefix, int length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, size_t(length)) == 0;
}

// By the byte-order mark; without one, by the bytes of the "<" every XML file starts with.
Detected Detect(QByteArrayView bytes) {
    if (Starts(bytes, "\xEF\xBB\xBF", 3))
        return {Encoding::Utf8, 3};
    if (Starts(bytes, "\0\0\xFE\xFF", 4))
        return {Encoding::Utf32BE, 4};
    if (Starts(bytes, "\xFF\xFE\0\0", 4))
        return {Encoding::Utf32LE, 4};
    if (Starts(bytes, "\xFE\xFF", 2))
        return {Encoding::Utf16BE, 2};
    if (Starts(bytes, "\xFF\xFE", 2))
        return {Encoding::Utf16LE, 2};
    if (Starts(bytes, "\0\0\0<", 4))
        return {Encoding::Utf32BE, 0};
    if (Starts(bytes, "<\0\0\0", 4))
        return {Encoding::Utf32LE, 0};
    if (Starts(bytes, "\0<", 2))
        return {Encoding::Utf16BE, 0};
    if (Starts(bytes, "<\0", 2))
        return {Encoding::Utf16LE, 0};
    return {};
}

// What the declaration of an 8-bit file says of its encoding.
struct Declaration {
    enum class Says { Nothing, Latin1, Cp1252, Other };
    Says says = Says::Nothing;
    QString name;  // as written
};

Declaration Declared(QByteArrayView bytes) {
    if (!Starts(bytes, "<?xml", 5))
        return {};
    const qsizetype end = bytes.indexOf(QByteArrayView("?>"));
    if (end < 0)
        return {};
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match =
        encoding.match(QString::fromLatin1(bytes.first(end).data(), end));
    if (!match.hasMatch())
        return {};
    Declaration declaration;
    declaration.name = match.captured(1);
    const QString name = declaration.name.toLower();
    if (name == QLatin1String("windows-1252") || name == QLatin1String("cp1252") ||
        name == QLatin1String("x-cp1252"))
        declaration.says = Declaration::Says::Cp1252;
    else if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") ||
             name == QLatin1String("iso_8859-1") || name == QLatin1String("latin-1") ||
             name == QLatin1String("l1"))
        declaration.says = Declaration::Says::Latin1;
    else
        declaration.says = Declaration::Says::Other;
    return declaration;
}

QByteArray EightBitToUtf8(QByteArrayView bytes, bool cp1252) {
    return cp1252 ? Windows1252ToUtf8(bytes) : QString::fromLatin1(bytes).toUtf8();
}

// The length of the well-formed UTF-8 sequence at `p`, 0 when there is none.
int SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    const auto continues = [&](int i, unsigned char low, unsigned char high) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    if (b >= 0xC2 && b <= 0xDF)
        return continues(1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
        return continues(1, low, high) && continues(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
        return continues(1, low, high) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF) ? 4
                                                                                               : 0;
    }
    return 0;
}

// The checks of a large file look at its parts on every core: each is a pass over the whole
// file that waits on memory far more than it computes.
constexpr qsizetype kPart = qsizetype(1) << 20;

// The first offset that `find(from, to)` gives for a part [from, to) of a text of `size`
// bytes, or -1 when no part gives one.
template <typename Find>
qsizetype FirstInParts(qsizetype size, const Find& find) {
    const int parts = int((size + kPart - 1) / kPart);
    std::vector<qsizetype> found(size_t(parts), -1);
    ParallelFor(parts, RangeCount(parts, 4), [&](int, int begin, int end) {
        for (int part = begin; part < end; ++part) {
            found[size_t(part)] = find(part * kPart, std::min(size, (part + 1) * kPart));
            if (found[size_t(part)] >= 0)
                return;  // the first of this range
        }
    });
    for (const qsizetype at : found)
        if (at >= 0)
            return at;
    return -1;
}

struct Utf8Run {
    qsizetype invalid = -1;  // the first byte of no well-formed sequence, or -1
    qsizetype end = 0;       // where the last sequence that starts before `to` ends
};

// The UTF-8 sequences of `bytes` that start in [from, to); the last may run past `to`.
Utf8Run CheckUtf8(QByteArrayView bytes, qsizetype from, qsizetype to) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const auto* stop = begin + to;
    const auto* p = begin + from;
    while (p < stop) {
        // Plain ASCII, eight bytes at a time.
        while (stop - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= stop)
            break;
        const int length = SequenceLength(p, end);
        if (length == 0)
            return {p - begin, p - begin};
        p += length;
    }
    return {-1, p - begin};
}

// The offset of the first byte that is not part of well-formed UTF-8, or -1. A large file
// is checked in parts side by side, each from its first byte that starts a sequence; when
// every part is well-formed and each starts where the one before it ended, so is the file.
// Otherwise the file is read again in order, for the first bad byte.
qsizetype FirstInvalidUtf8(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    const int parts = int((size + kPart - 1) / kPart);
    if (parts < 3)
        return CheckUtf8(bytes, 0, size).invalid;
    std::vector<qsizetype> starts(static_cast<size_t>(parts)), ends(static_cast<size_t>(parts));
    std::atomic<bool> bad{false};
    ParallelFor(parts, RangeCount(parts, 4), [&](int, int begin, int end) {
        for (int part = begin; part < end && !bad; ++part) {
            qsizetype start = part * kPart;
            // At most three bytes continue a sequence that started in the part before.
            for (int i = 0;
                 part > 0 && i < 3 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80;
                 ++i)
                ++start;
            const Utf8Run run = CheckUtf8(bytes, start, std::min(size, (part + 1) * kPart));
            starts[size_t(part)] = start;
            ends[size_t(part)] = run.end;
            if (run.invalid >= 0)
                bad = true;
        }
    });
    for (int part = 1; part < parts && !bad; ++part)
        bad = starts[size_t(part)] != ends[size_t(part - 1)];
    return bad ? CheckUtf8(bytes, 0, size).invalid : -1;
}

struct Repaired {
    QByteArray utf8;
    qsizetype badBytes = 0;
};

// Every byte that is no part of well-formed UTF-8 becomes U+FFFD.
Repaired ReplaceInvalidUtf8(QByteArrayView bytes) {
    Repaired repaired;
    repaired.utf8.reserve(bytes.size() + 16);
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    for (const auto* p = begin; p < end;) {
        const int length = SequenceLength(p, end);
        if (length == 0) {
            repaired.utf8 += kReplacement;
            ++repaired.badBytes;
            ++p;
        } else {
            repaired.utf8.append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    return repaired;
}

struct Decoded {
    QString text;
    qsizetype badUnits = 0;
    qsizetype firstBad = -1;  // in characters of `text`
};

void Bad(Decoded& decoded) {
    if (decoded.firstBad < 0)
        decoded.firstBad = decoded.text.size();
    ++decoded.badUnits;
    decoded.text.append(QChar::ReplacementCharacter);
}

// UTF-16 and UTF-32, code unit by code unit: an unpaired surrogate, a value beyond U+10FFFF
// and a left-over byte at the end are replaced.
Decoded DecodeWide(QByteArrayView bytes, Encoding encoding) {
    const bool wide32 = encoding == Encoding::Utf32LE || encoding == Encoding::Utf32BE;
    const bool bigEndian = encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
    const int unit = wide32 ? 4 : 2;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype units = bytes.size() / unit;
    const auto read = [&](qsizetype i) {
        quint32 value = 0;
        for (int b = 0; b < unit; ++b) {
            const quint32 byte = p[i * unit + (bigEndian ? b : unit - 1 - b)];
            value = (value << 8) | byte;
        }
        return value;
    };
    Decoded decoded;
    decoded.text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const quint32 value = read(i);
        if (wide32) {
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                Bad(decoded);
            else
                decoded.text.append(
                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&value), 1));
            continue;
        }
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < units) {
            const quint32 low = read(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                decoded.text.append(QChar(char16_t(value)));
                decoded.text.append(QChar(char16_t(low)));
                ++i;
                continue;
            }
        }
        if (value >= 0xD800 && value <= 0xDFFF)
            Bad(decoded);
        else
            decoded.text.append(QChar(char16_t(value)));
    }
    if (bytes.size() % unit != 0)
        Bad(decoded);
    return decoded;
}

QString EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return QStringLiteral("UTF-16");
        case Encoding::Utf32LE:
        case Encoding::Utf32BE:
            return QStringLiteral("UTF-32");
        case Encoding::Utf8:
            break;
    }
    return QStringLiteral("UTF-8");
}

QString ReplacedNotice(const QString& encoding, qsizetype count, const TextPlace& first) {
    return QStringLiteral(
               "The catalog file is not valid %1 text: %2 could not be read (the "
               "first at %3) and %4 been replaced by the character \uFFFD. Save "
               "writes the catalog with the replacements.")
        .arg(
            encoding,
            count == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(count),
            PlaceText(first), count == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

const QString kCp1252Notice = QStringLiteral(
    "The catalog file is not UTF-8 text and does not say which encoding it is in, so it has "
    "been read as windows-1252, the 8-bit text of earlier catalogs. Please check its accented "
    "letters and symbols; Save writes the catalog as UTF-8.");

// The checks on the text to parse -------------------------------------------------------

struct Scan {
    QByteArrayView text;
    QString refusal;
    qsizetype refusalAt = 0;

    bool refuse(qsizetype at, const QString& why) {
        refusal = why;
        refusalAt = at;
        return false;
    }
    qsizetype find(QByteArrayView what, qsizetype from) const {
        return from >= text.size() ? -1 : text.indexOf(what, from);
    }  // The next "<!" or "<?" from `from` on, or -1: the start of a comment, CDATA section,
    // declaration or processing instruction. Looked for by its "<" with memchr, which is
    // several times faster over a large catalog than two searches for the pairs.
    qsizetype findSection(qsizetype from) const {
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        for (const char* p = begin + std::max<qsizetype>(from, 0); p < end; ++p) {
            p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!p || p + 1 >= end)
                return -1;
            if (p[1] == '!' || p[1] == '?')
                return p - begin;
        }
        return -1;
    }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A document type with declarations of its own could give attributes defaults and define
// entities; the parser reads neither, and saving would drop them.
bool CheckDocumentType(Scan& scan, qsizetype at) {
    const QByteArrayView text = scan.text;
    qsizetype i = at + 9;  // after "<!DOCTYPE"
    char quote = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return true;
        } else if (c == '[') {
            break;
        }
    }
    if (i >= text.size())
        return true;  // the parser finds the unfinished declaration
    const qsizetype close = scan.find("]", i + 1);
    for (qsizetype j = i + 1; j < (close < 0 ? text.size() : close); ++j)
        if (!IsBlank(text[j]))
            return scan.refuse(at, QStringLiteral("the document type declares entities or "
                                                  "attributes of its own, which the program does "
                                                  "not read"));
    return true;
}

// Before the root element: the declaration, comments, processing instructions and the
// document type.
bool CheckProlog(Scan& scan) {
    const QByteArrayView text = scan.text;
    qsizetype i = 0;
    while (true) {
        i = text.indexOf('<', i);
        if (i < 0 || i + 1 >= text.size())
            return true;
        if (text[i + 1] == '?') {
            const qsizetype end = scan.find("?>", i + 2);
            if (end < 0)
                return true;
            i = end + 2;
        } else if (text.sliced(i).startsWith("<!--")) {
            const qsizetype end = scan.find("-->", i + 4);
            if (end < 0)
                return true;
            i = end + 3;
        } else if (text.sliced(i).startsWith("<!DOCTYPE")) {
            return CheckDocumentType(scan, i);
        } else {
            return true;  // the root element
        }
    }
}

bool IsNameByte(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
           b == '-' || b == '.' || b == ':' || b >= 0x80;
}

bool IsXmlCharacter(quint64 value) {
    return value != 0 && !(value >= 0xD800 && value <= 0xDFFF) && value <= 0x10FFFF &&
           value != 0xFFFE && value != 0xFFFF;
}

// One "&" outside comments and CDATA sections.
bool CheckReference(Scan& scan, qsizetype at) {
    const QByteArrayView text = scan.text;
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && text[i] == 'x';
        if (hex)
            ++i;
        quint64 value = 0;
        const qsizetype digits = i;
        for (; i < text.size() && i - digits < 16; ++i) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + quint64(digit);
        }
        if (i < text.size() && text[i] == ';' && i > digits && !IsXmlCharacter(value))
            return scan.refuse(
                at, QStringLiteral("the character reference %1 stands for no character an XML "
                                   "file may hold")
                        .arg(QString::fromUtf8(text.sliced(at, i + 1 - at))));
        return true;
    }
    while (i < text.size() && i - at < 256 && IsNameByte(text[i]))
        ++i;
    if (i == at + 1 || i >= text.size() || text[i] != ';')
        return true;  // a lone "&": the parser keeps it as it stands, and so does a save
    const QByteArrayView name = text.sliced(at + 1, i - at - 1);
    for (const char* own : {"amp", "lt", "gt", "quot", "apos"})
        if (name == QByteArrayView(own))
            return true;
    return scan.refuse(at, QStringLiteral("the entity reference &%1; is none of XML's own "
                                          "(&amp; &lt; &gt; &quot; &apos;), and entities of a "
                                          "document type are not read")
                               .arg(QString::fromUtf8(name)));
}

// Every "&" outside comments, processing instructions and CDATA sections, where it stands
// for itself.
bool CheckReferences(Scan& scan) {
    const QByteArrayView text = scan.text;
    qsizetype section = -2;  // the next "<!" or "<?" from `from` on; -2 until looked for
    qsizetype from = 0;
    while (true) {
        const qsizetype amp = text.indexOf('&', from);
        if (amp < 0)
            return true;
        if (section == -2 || (section >= 0 && section < from))
            section = scan.findSection(from);
        if (section >= 0 && section < amp) {
            const QByteArrayView at = text.sliced(section);
            const char* close = at.startsWith("<![CDATA[") ? "]]>"
                                : at.startsWith("<!--")    ? "-->"
                                : at.startsWith("<?")      ? "?>"
                                                           : ">";
            const qsizetype end = scan.find(close, section + 2);
            if (end < 0)
                return true;  // the parser finds the unfinished section
            from = std::max(from, end + qsizetype(std::strlen(close)));
            section = -2;
            continue;
        }
        if (!CheckReference(scan, amp))
            return false;
        from = amp + 1;
    }
}

// The first NUL byte, or -1.
qsizetype FirstNul(QByteArrayView text) {
    return FirstInParts(text.size(), [&](qsizetype from, qsizetype to) -> qsizetype {
        const void* nul = std::memchr(text.data() + from, 0, size_t(to - from));
        return nul ? static_cast<const char*>(nul) - text.data() : -1;
    });
}

// True when some "&" of the text, wherever it stands, is a reference CheckReference refuses.
// Nearly every catalog has none, and then the references need no reading in order (which
// skips those in comments, processing instructions and CDATA sections).
bool AnyRefusedReference(QByteArrayView text) {
    return FirstInParts(text.size(), [&](qsizetype from, qsizetype to) -> qsizetype {
               Scan scratch{text, {}, 0};
               for (qsizetype at = from; at < to; ++at) {
                   const void* amp = std::memchr(text.data() + at, '&', size_t(to - at));
                   if (!amp)
                       return -1;
                   at = static_cast<const char*>(amp) - text.data();
                   if (!CheckReference(scratch, at))
                       return at;
               }
               return -1;
           }) >= 0;
}

void Check(CatalogFileText& result, QByteArrayView text) {
    Scan scan{text, {}, 0};
    const qsizetype nul = FirstNul(text);
    if (nul >= 0)
        scan.refuse(nul, QStringLiteral("it holds a NUL character, which no XML file may hold"));
    else if (CheckProlog(scan) && AnyRefusedReference(text))
        CheckReferences(scan);
    result.refusal = scan.refusal;
    result.refusalAt = scan.refusalAt;
}

CatalogFileText ReadEightBit(QByteArrayView bytes, int byteOrderMark) {
    CatalogFileText result;
    const Declaration declaration = byteOrderMark ? Declaration() : Declared(bytes);
    if (declaration.says == Declaration::Says::Latin1 ||
        declaration.says == Declaration::Says::Cp1252) {
        result.asIs = false;
        result.utf8 = EightBitToUtf8(bytes, declaration.says == Declaration::Says::Cp1252);
        return result;
    }
    const qsizetype invalid = FirstInvalidUtf8(bytes);
    if (invalid < 0)
        return result;
    result.asIs = false;
    if (!byteOrderMark && declaration.says == Declaration::Says::Nothing) {
        // Most likely a catalog of the earlier program, written in the system's code page.
        result.utf8 = EightBitToUtf8(bytes, true);
        result.changeNotice = kCp1252Notice;
        return result;
    }
    const Repaired repaired = ReplaceInvalidUtf8(bytes);
    result.utf8 = repaired.utf8;
    result.changeNotice =
        ReplacedNotice(declaration.name.isEmpty() ? QStringLiteral("UTF-8") : declaration.name,
                       repaired.badBytes, PlaceOf(bytes, invalid));
    return result;
}

}  // namespace

CatalogFileText ReadCatalogFileText(QByteArrayView bytes) {
    const Detected detected = Detect(bytes);
    CatalogFileText result;
    if (detected.encoding == Encoding::Utf8) {
        result = ReadEightBit(bytes, detected.byteOrderMark);
    } else {
        const Decoded decoded = DecodeWide(bytes.sliced(detected.byteOrderMark), detected.encoding);
        result.asIs = false;
        result.utf8 = decoded.text.toUtf8();
        if (decoded.badUnits > 0) {
            const qsizetype offset = decoded.text.left(decoded.firstBad).toUtf8().size();
            result.changeNotice = ReplacedNotice(EncodingName(detected.encoding), decoded.badUnits,
                                                 PlaceOf(result.utf8, offset));
        }
    }
    Check(result, result.asIs ? bytes : QByteArrayView(result.utf8));
    return result;
}

TextPlace PlaceOf(QByteArrayView utf8, qsizetype offset) {
    TextPlace place;
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (utf8[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    for (qsizetype i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            ++place.column;
    return place;
}

QString PlaceText(const TextPlace& place) {
    return QStringLiteral("line %1, column %2").arg(place.line).arg(place.column);
}
