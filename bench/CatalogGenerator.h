#pragma once

#include <QByteArray>

// Deterministic catalogs for the benchmark: the same count gives the same bytes.
QByteArray GenerateCatalog(int listings, unsigned seed = 1977);
// A formats.ini that classifies every format the generator uses, so no question is asked.
QByteArray GeneratedFormatsIni();
