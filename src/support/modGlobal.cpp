/*
 * Stateless helpers for paths, numbers and lines of text, and the call that opens help. Both
 * LeadingNumber overloads give one template a reader of single code units, so UTF-16 and UTF-8
 * text is parsed by the same rules without conversion. ShowHelp lets HelpFileName choose the file
 * and hands it to the Shell.
 */
#include "support/modGlobal.h"

#include <QDir>
#include <limits>

#include "support/Shell.h"

QString FileTitle(const QString& path, bool keepExtension) {
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString title = slash >= 0 ? path.mid(slash + 1) : path;
    if (!keepExtension) {
        // Searched in the title alone, so a dot in a folder's name cuts nothing; "a.tar.gz"
        // becomes "a.tar".
        const int dot = title.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            title.truncate(dot);
    }
    return title;
}

QString ZeroPad(qint64 number, int width) {
    QString text = QString::number(number);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

namespace {
// `code(i)` is the code of the text's i-th unit: blanks, signs and digits are one unit in
// UTF-16 and in UTF-8 alike.
template <typename Code>
qint64 LeadingNumberOf(qsizetype n, const Code& code) {
    qsizetype i = 0;
    while (i < n && (code(i) == ' ' || code(i) == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (code(i) == '-' || code(i) == '+')) {
        negative = code(i) == '-';
        ++i;
    }
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < n && code(i) >= '0' && code(i) <= '9'; ++i) {
        const int digit = int(code(i) - '0');
        // Tested before multiplying, as signed overflow is undefined. The largest qint64 ends in
        // 7: with value at limit, 922337203685477580, a digit 7 still fits and an 8 does not.
        if (value > limit || (value == limit && digit > 7)) {
            value = std::numeric_limits<qint64>::max();
            break;
        }
        value = value * 10 + digit;
    }
    // Negating cannot overflow, since value is never below zero; a negative number out of range
    // gives -9223372036854775807.
    return negative ? -value : value;
}
}  // namespace

qint64 LeadingNumber(QStringView text) {
    return LeadingNumberOf(text.size(), [&](qsizetype i) { return text[i].unicode(); });
}

qint64 LeadingNumber(std::string_view utf8) {
    return LeadingNumberOf(qsizetype(utf8.size()), [&](qsizetype i) {
        return static_cast<unsigned char>(utf8[size_t(i)]);
    });
}

QString InFolder(const QString& folder, const QString& fileName) {
    // cleanPath reduces the double slash left by a folder that already ends in one.
    return QDir::cleanPath(folder + QLatin1Char('/') + fileName);
}

QString JoinCrLf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString ProgramHelpFile(const QString& programFolder, const QString& exeName) {
    return InFolder(programFolder, exeName + QStringLiteral(".html"));
}

QString HelpFileName(const QString& file, const QString& programHelpFile) {
    return file.isEmpty() ? programHelpFile : file;
}

void ShowHelp(Shell& shell, int context, const QString& file, const QString& programHelpFile) {
    const QString help = HelpFileName(file, programHelpFile);
    if (!help.isEmpty())
        shell.showHelp(help, context);
}
