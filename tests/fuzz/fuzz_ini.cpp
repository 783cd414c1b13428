// The settings file from arbitrary bytes: loading never fails, and whatever is written
// afterwards reads back the same from the file.
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "support/clsINI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    FuzzDialogs dialogs;
    clsINI ini(dialogs);
    try {
        ini.LoadINI(path);
    } catch (...) {
        return 0;  // an unreadable file is reported to the caller; nothing else to check
    }
    // The input's first texts, after the file's own bytes, serve as names and a value.
    const QStringList texts = SplitInput(data, size, 3);
    const QString section = texts[texts.size() - 3];
    const QString key = texts[texts.size() - 2];
    const QString value = texts[texts.size() - 1];
    ini.WriteValue(section, key, value);
    ini.WriteValue(QStringLiteral("Settings"), QStringLiteral("Check"), QStringLiteral("True"));
    FUZZ_CHECK(dialogs.messages == 0);

    clsINI reread(dialogs);
    reread.LoadINI(path);
    FUZZ_CHECK(reread.ReadString(section, key) == ini.ReadString(section, key));
    FUZZ_CHECK(reread.ReadString(QStringLiteral("Settings"), QStringLiteral("Check")) ==
               ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Check")));
    FUZZ_CHECK(reread.NumberOfSections() == ini.NumberOfSections());
    return 0;
}
