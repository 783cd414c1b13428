#pragma once

#include <QString>
#include <QStringList>

// The text's lines, split at CR LF, LF or a lone CR (text files found beside recordings come
// from every kind of system).
QStringList SplitLines(const QString& text);
