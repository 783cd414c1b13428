#pragma once

#include <QFontMetricsF>
#include <QStringList>

// The index of the text that is widest in `metrics`' font (-1 for none). Most texts are ruled
// out by a bound of their width from the widths of their characters, so only a few are
// measured, however many there are.
int WidestText(const QStringList& texts, const QFontMetricsF& metrics);
