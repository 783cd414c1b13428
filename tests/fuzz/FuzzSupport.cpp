#include "FuzzSupport.h"

#include <QByteArray>
#include <QStringList>

QStringList SplitInput(const uint8_t* data, size_t size, int parts) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList texts;
    for (const QByteArray& piece : bytes.split('\0'))
        texts << QString::fromUtf8(piece);
    while (texts.size() < parts)
        texts << QString();
    return texts;
}

// AddressSanitizer records where each allocation was made, for its reports; the texts'
// properties allocate for every piece of a text, and the full stack of each would cost the
// fuzzer most of its time (and the quarantine of freed memory most of its memory). A few
// frames name the place well enough.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=6:quarantine_size_mb=32";
}
