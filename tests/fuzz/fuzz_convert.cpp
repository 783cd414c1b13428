// The conversion of an arbitrary catalog and user file (the input split at its first NUL
// byte). Whatever the files hold, nothing is reported as a failure of the program: either
// the merged catalog stands in the catalog's place, with both old files backed up and the
// user file gone, or both files are left byte for byte as they were.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"
#include "export/modConvertTo12.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

int ListingCount(const CatalogDocument& document) {
    int count = 0;
    for (pugi::xml_node item = document.catalog().child("Item"); item;
         item = item.next_sibling("Item"))
        ++count;
    return count;
}

// The listings a user file adds to its catalog: those whose identifier holds a "u".
int AddedCount(const QByteArray& userBytes) {
    CatalogDocument user;
    if (!user.loadBytes(userBytes))
        return 0;
    int count = 0;
    for (pugi::xml_node item = user.document().document_element().child("Item"); item;
         item = item.next_sibling("Item"))
        if (AttributeText(item, "ID").contains(QLatin1Char('u')))
            ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray catalogBytes = split < 0 ? input : input.left(split);
    const QByteArray userBytes = split < 0 ? QByteArray() : input.mid(split + 1);
    const QString catalogPath = dir.filePath(QStringLiteral("Shows.xml"));
    const QString userPath = dir.filePath(QStringLiteral("Shows User.xml"));
    Write(catalogPath, catalogBytes);
    Write(userPath, userBytes);

    FuzzDialogs dialogs;
    dialogs.questionAnswer = MsgAnswer::Yes;
    ConversionBackups backups;
    const bool converted =
        ConvertFileTo12(catalogPath, userPath, dialogs, dir.path(), {}, &backups);
    FUZZ_CHECK(dialogs.reports == 0);
    FUZZ_CHECK(!QFile::exists(ConversionStagingPath(catalogPath)));

    if (!converted) {
        FUZZ_CHECK(ReadAll(catalogPath) == catalogBytes);
        FUZZ_CHECK(ReadAll(userPath) == userBytes);
        return 0;
    }
    FUZZ_CHECK(!QFile::exists(userPath));
    FUZZ_CHECK(ReadAll(backups.catalog) == catalogBytes);
    FUZZ_CHECK(ReadAll(backups.user) == userBytes);

    CatalogDocument old;
    FUZZ_CHECK(old.loadBytes(catalogBytes));
    CatalogDocument merged;
    FUZZ_CHECK(merged.load(catalogPath));
    FUZZ_CHECK(merged.catalog());
    // Every merged listing carries a type, so cleaning removes none.
    FUZZ_CHECK(ListingCount(merged) == ListingCount(old) + AddedCount(userBytes));

    // The user file put back, as if the program had died before removing it: the catalog is
    // known as converted and stays as it is.
    const QByteArray mergedBytes = ReadAll(catalogPath);
    Write(userPath, userBytes);
    FuzzDialogs again;
    again.questionAnswer = MsgAnswer::Yes;
    FUZZ_CHECK(ConvertFileTo12(catalogPath, userPath, again, dir.path()));
    FUZZ_CHECK(again.messages == 1 && again.reports == 0);
    FUZZ_CHECK(ReadAll(catalogPath) == mergedBytes);
    FUZZ_CHECK(!QFile::exists(userPath));
    return 0;
}
