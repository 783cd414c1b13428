// The settings file from arbitrary text, read and written in memory as the file would be:
// reading never fails, and whatever is written afterwards reads back the same.
#include "FuzzSupport.h"
#include "support/clsINI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fileText =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FuzzDialogs dialogs;
    clsINI ini(dialogs);
    ini.setAllowSaveFile(false);  // the file's text is taken from memory, never written
    ini.LoadFromText(fileText);
    // The input's first texts, after the file's own bytes, serve as names and a value.
    const QStringList texts = SplitInput(data, size, 3);
    const QString section = texts[texts.size() - 3];
    const QString key = texts[texts.size() - 2];
    const QString value = texts[texts.size() - 1];
    ini.WriteValue(section, key, value);
    ini.WriteValue(QStringLiteral("Settings"), QStringLiteral("Check"), QStringLiteral("True"));
    FUZZ_CHECK(dialogs.messages == 0);

    const QString written = ini.FileText();
    clsINI reread(dialogs);
    reread.LoadFromText(written);
    FUZZ_CHECK(reread.ReadString(section, key) == ini.ReadString(section, key));
    FUZZ_CHECK(reread.ReadString(QStringLiteral("Settings"), QStringLiteral("Check")) ==
               ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Check")));
    FUZZ_CHECK(reread.NumberOfSections() == ini.NumberOfSections());
    // What was written once is written the same again.
    FUZZ_CHECK(reread.FileText() == written);
    return 0;
}
