// Writes a generated catalog and its formats.ini: tapeshelf_gencatalog N FILE
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "CatalogGenerator.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tapeshelf_gencatalog LISTINGS FILE\n");
        return 2;
    }
    QFile catalog(QString::fromLocal8Bit(argv[2]));
    // Resolved from the catalog's own folder: out/big.xml puts it at out/formats.ini, as an
    // absolute path.
    QFile formats(QFileInfo(catalog).absolutePath() + QStringLiteral("/formats.ini"));
    // WriteOnly empties files that already exist, including a formats.ini in that folder.
    if (!catalog.open(QIODevice::WriteOnly) || !formats.open(QIODevice::WriteOnly))
        return 1;
    // toInt gives 0 for text that is not a number.
    catalog.write(GenerateCatalog(QByteArray(argv[1]).toInt()));
    formats.write(GeneratedFormatsIni());
    return 0;
}
