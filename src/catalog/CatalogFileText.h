#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A catalog file's bytes made ready for the XML parser, which reads UTF-8 and is lenient:
// it would cut a value at a NUL character, keep a reference to an entity it does not know
// as plain text, and take bytes that are no UTF-8 at all into the document (and so into
// the next save). Here the text is decoded by its byte-order mark, its first bytes or its
// declaration, and whatever the parser would change or take silently is found first.
struct CatalogFileText {
    // True when the bytes are UTF-8 and can be parsed as they stand; otherwise `utf8` holds
    // the text to parse.
    bool asIs = true;
    QByteArray utf8;
    // Set when the text to parse is not what the file holds: the file was no valid text in
    // its encoding, and reading it changed it. Says what was done, for the user.
    QString changeNotice;
    // Set when the file must not be opened because the parser would lose or change part of
    // it: what is wrong, and where (a byte offset into the text to parse).
    QString refusal;
    qsizetype refusalAt = 0;
};

CatalogFileText ReadCatalogFileText(QByteArrayView bytes);

// The place of a byte in a UTF-8 text, counted as the user counts: lines from 1, and
// characters within the line from 1.
struct TextPlace {
    qint64 line = 1;
    qint64 column = 1;
};
TextPlace PlaceOf(QByteArrayView utf8, qsizetype offset);
// "line 3, column 17"
QString PlaceText(const TextPlace& place);
