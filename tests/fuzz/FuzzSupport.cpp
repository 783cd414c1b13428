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
