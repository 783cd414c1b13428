#include "support/DesktopShortcut.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "support/FileReplace.h"

namespace {

// The longest file name most Linux file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;
const QString kSuffix = QStringLiteral(".desktop");

bool IsFolderSeparatorOrControl(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
}

// A name on one line: control characters (line breaks among them) become blanks.
QString OneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return line.simplified();
}

}  // namespace

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ShortcutFileName(const QString& name) {
    QString fileName = name;
    for (QChar& c : fileName)
        if (IsFolderSeparatorOrControl(c))
            c = QLatin1Char(' ');
    fileName = fileName.simplified();
    int start = 0;
    while (start < fileName.size() &&
           (fileName[start] == QLatin1Char('.') || fileName[start] == QLatin1Char(' ')))
        ++start;
    fileName = fileName.mid(start);
    if ((fileName + kSuffix).toUtf8().size() > kMaxFileNameBytes)
        return QString();
    return fileName;
}

std::optional<QString> EscapeDesktopString(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                if (c.category() == QChar::Other_Control)
                    return std::nullopt;
                escaped += c;
        }
    }
    return escaped;
}

QString QuoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A single % would start a field code, even inside quotes.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

std::optional<QString> DesktopEntryText(const QString& name, const QString& target,
                                        const QStringList& arguments) {
    QStringList words{QuoteExecArgument(target)};
    for (const QString& argument : arguments)
        words << QuoteExecArgument(argument);
    // The Exec line is itself a string value, whose escapes double the backslashes again.
    const std::optional<QString> exec = EscapeDesktopString(words.join(QLatin1Char(' ')));
    const std::optional<QString> title = EscapeDesktopString(OneLine(name));
    if (!exec || !title || title->isEmpty())
        return std::nullopt;
    // Desktop files end their lines in LF alone: a CR would become part of each value.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Version=1.0\n"
               "Type=Application\n"
               "Name=%1\n"
               "Exec=%2\n"
               "Icon=tapeshelf\n"
               "Terminal=false\n")
        .arg(*title, *exec);
}

ShortcutResult WriteDesktopShortcut(const QString& folder, const QString& name,
                                    const QString& target, const QStringList& arguments,
                                    bool replaceExisting) {
    const QString fileName = ShortcutFileName(name);
    const std::optional<QString> text = DesktopEntryText(name, target, arguments);
    if (fileName.isEmpty() || !text)
        return ShortcutResult::InvalidName;
    const QString path = QDir(folder).filePath(fileName + kSuffix);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (!replaceExisting)
            return ShortcutResult::Exists;
        // Only a shortcut of our own kind is replaced: never a folder, and never a link,
        // whose target could be any file.
        if (existing.isSymLink() || !existing.isFile())
            return ShortcutResult::Failed;
    }
    if (!QDir().mkpath(folder))
        return ShortcutResult::Failed;

    const QByteArray bytes = text->toUtf8();
    WriteFailure failure;
    if (!ReplaceFile(
            path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, &failure))
        return ShortcutResult::Failed;
    // Desktops start only shortcuts that are marked executable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    return ShortcutResult::Created;
}
