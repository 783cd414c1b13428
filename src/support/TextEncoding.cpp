/*
 * Guesses a text's encoding from its bytes and converts it to UTF-8. Byte-order marks are tried
 * first, then strict UTF-8 validation, and windows-1252 takes what is left, since it can give a
 * character to every byte. DecodeText is the same path with a QString at its end.
 */
#include "support/TextEncoding.h"

#include <QStringDecoder>
#include <cstring>

namespace {

// windows-1252 code points of the bytes 0x80 to 0x9F; the other bytes match ISO-8859-1.
const char16_t kHighHalf[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool StartsWith(const QByteArray& bytes, const char* mark, int size) {
    return bytes.size() >= size && memcmp(bytes.constData(), mark, size_t(size)) == 0;
}

}  // namespace

bool IsValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Runs of plain ASCII, most of any text, eight bytes at a time.
        while (end - p >= 8) {
            // Copied rather than read through a cast pointer, since `p` need not be aligned for a
            // 64-bit read.
            quint64 word;
            memcpy(&word, p, 8);
            // The mask tests the top bit of all eight bytes; one set bit sends the group to the
            // byte-wise code below.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // `least` is the smallest code point that needs this length. E2 82 AC starts with 2,
        // becomes 0x82, then 0x20AC, which is above 0x800 and passes; C0 80 gives 0, below 0x80,
        // and is refused.
        int more = 0;
        char32_t code = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid, and the check keeps `p[k]` inside
        // it.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

QByteArray Windows1252ToUtf8(QByteArrayView bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the loop fills the whole uninitialized text.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b >= 0x80 && b <= 0x9F ? QChar(kHighHalf[b - 0x80]) : QChar(b);
    }
    return text.toUtf8();
}

QByteArray ToUtf8(const QByteArray& bytes, TextEncoding* found) {
    const auto report = [&](TextEncoding encoding) {
        if (found)
            *found = encoding;
    };
    // Tested before plain UTF-8 because the mark is itself valid UTF-8 and would otherwise stay in
    // the text.
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
        // A mark is no promise: bytes that are no UTF-8 after it are read as the code page.
        const QByteArray rest = bytes.mid(3);
        const bool valid = IsValidUtf8(rest);
        report(valid ? TextEncoding::Utf8WithBom : TextEncoding::Windows1252);
        return valid ? rest : Windows1252ToUtf8(rest);
    }
    // Neither mark can occur in UTF-8, so without this branch such a file would be read as
    // windows-1252.
    if (StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2)) {
        report(TextEncoding::Utf16);
        QStringDecoder decoder(StartsWith(bytes, "\xFF\xFE", 2) ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE);
        const QString text = decoder(QByteArrayView(bytes).sliced(2));
        return text.toUtf8();
    }
    // Empty and pure ASCII input ends here and is reported as Utf8.
    if (IsValidUtf8(bytes)) {
        report(TextEncoding::Utf8);
        return bytes;
    }
    report(TextEncoding::Windows1252);
    return Windows1252ToUtf8(bytes);
}

QString DecodeText(const QByteArray& bytes, TextEncoding* found) {
    return QString::fromUtf8(ToUtf8(bytes, found));
}
