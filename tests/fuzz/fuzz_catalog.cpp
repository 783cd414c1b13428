// A catalog from arbitrary bytes: loading answers true or false and never crashes; what
// loads saves and reloads as the same document.
#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CatalogDocument document;
    if (!document.loadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    const QByteArray saved = document.toBytes();
    CatalogDocument reloaded;
    FUZZ_CHECK(reloaded.loadBytes(saved));
    FUZZ_CHECK(reloaded.toBytes() == saved);
    return 0;
}
