#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files found beside recordings come from every kind of system: UTF-8 with or without
// a byte-order mark, UTF-16 with one, or an 8-bit Windows code page.
QString DecodeTextFile(const QByteArray& bytes);

// The text's lines, split at CR LF, LF or a lone CR.
QStringList SplitLines(const QString& text);
