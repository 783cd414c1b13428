#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text files from other programs: UTF-8 (with or without a byte-order mark), UTF-16 with a
// byte-order mark, or, when the bytes are no valid UTF-8, windows-1252 (what spreadsheets
// and editors on the other platform write).

enum class TextEncoding { Utf8, Utf8WithBom, Utf16, Windows1252 };

bool IsValidUtf8(QByteArrayView bytes);

// windows-1252 bytes as UTF-8 (the five bytes that code page leaves unused keep their
// ISO-8859-1 meaning, as control characters).
QByteArray Windows1252ToUtf8(QByteArrayView bytes);

// The file's bytes as UTF-8 without a byte-order mark, and the encoding they were found in.
QByteArray ToUtf8(const QByteArray& bytes, TextEncoding* found = nullptr);
// The same as text.
QString DecodeText(const QByteArray& bytes, TextEncoding* found = nullptr);
