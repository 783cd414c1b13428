/*
 * Turns a text into its lines, whichever line ending it uses.
 */
#include "scan/TextFileDecoding.h"

#include <QRegularExpression>

QStringList SplitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A closing line end adds no line: "a\n" gives one, not two.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
