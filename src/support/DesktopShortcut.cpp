#include "support/DesktopShortcut.h"

#include <QStandardPaths>

#include "support/modGlobal.h"

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString QuoteExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The quoted string is itself a value of a desktop file, whose own escapes double the
    // backslashes once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool WriteDesktopShortcut(const QString& folder, const QString& name, const QString& target,
                          const QStringList& arguments) {
    QStringList exec{QuoteExecArgument(target)};
    for (const QString& argument : arguments)
        exec << QuoteExecArgument(argument);
    const QString text = QStringLiteral("[Desktop Entry]\n") + QStringLiteral("Type=Application\n") +
                         QStringLiteral("Name=") + name + QLatin1Char('\n') +
                         QStringLiteral("Exec=") + exec.join(QLatin1Char(' ')) + QLatin1Char('\n');
    return WriteTextFile(InFolder(folder, name + QStringLiteral(".desktop")), text);
}
