#include "support/WebAddress.h"

#include <QRegularExpression>

namespace {

// The scheme of an address: a letter, then letters, digits, "+", "-" or ".", then ":".
// A drive letter ("C:\...") reads as a one-letter scheme and is refused with the others.
// "host:8080" is a host with a port, as the desktop reads it, not a scheme.
QString SchemeOf(const QString& text) {
    static const QRegularExpression scheme(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?!\\d+(/|$))"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Texts without a scheme that the desktop reads as a local path (":" starts a resource
// path) rather than a host name.
bool LooksLikeLocalPath(const QString& text) {
    const QChar first = text.front();
    return first == QLatin1Char('/') || first == QLatin1Char('\\') || first == QLatin1Char('~') ||
           first == QLatin1Char('.') || first == QLatin1Char(':');
}

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

}  // namespace

bool IsOpenableWebAddress(const QString& text) {
    // The desktop trims an address before reading it, so the test does too.
    const QString address = text.trimmed();
    if (address.isEmpty() || HasControlCharacter(address))
        return false;
    const QString scheme = SchemeOf(address);
    if (!scheme.isEmpty())
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("ftp");
    return !LooksLikeLocalPath(address);
}
