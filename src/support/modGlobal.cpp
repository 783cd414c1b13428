#include "support/modGlobal.h"

#include <QDir>
#include <limits>

#include "support/Shell.h"

QString FileTitle(const QString& path, bool keepExtension) {
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString title = slash >= 0 ? path.mid(slash + 1) : path;
    if (!keepExtension) {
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

qint64 LeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        if (value > limit || (value == limit && digit > 7)) {
            value = std::numeric_limits<qint64>::max();
            while (i < n && text[i].isDigit())
                ++i;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString InFolder(const QString& folder, const QString& fileName) {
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
