#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include "support/FileReplace.h"

class Shell;

// General routines used across the program.

// The file name of a path (after its last separator); without its extension unless
// keepExtension. Both "/" and "\" separate folders.
QString FileTitle(const QString& path, bool keepExtension);

// The number's decimal text, zero-filled on the left to `width` characters.
QString ZeroPad(qint64 number, int width);

// The leading decimal number of a catalog value: leading blanks are skipped, an optional
// sign, then digits; 0 when the text does not start with a number. Values beyond the 64-bit
// range saturate.
qint64 LeadingNumber(QStringView text);
// The same for a value as the document holds it (UTF-8).
qint64 LeadingNumber(std::string_view utf8);

// The program folder joined with a file name, in the platform's separators.
QString InFolder(const QString& folder, const QString& fileName);

// Joins lines with CR LF after each line.
QString JoinCrLf(const QStringList& lines);

// The program's help file: the executable's name with ".html", in the program folder.
QString ProgramHelpFile(const QString& programFolder, const QString& exeName);

// `file` when it is not empty, otherwise the program's help file found at start-up (empty
// when there is none).
QString HelpFileName(const QString& file, const QString& programHelpFile);

// Shows the help at `context` in `file`, or in the program's help file when `file` is
// empty; without a help file nothing happens.
void ShowHelp(Shell& shell, int context, const QString& file, const QString& programHelpFile);
