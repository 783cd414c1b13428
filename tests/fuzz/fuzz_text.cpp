// Text properties on arbitrary text: XPathLiteral denotes exactly the text it was given, and
// UnescapeText gives back what EscapeText stored, less the blanks and line breaks around it.
#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"

namespace {

void CheckXPathLiteral(const QString& text) {
    const QByteArray literal = XPathLiteral(text).toUtf8();
    pugi::xpath_query query(literal.constData());
    FUZZ_CHECK(query);
    pugi::xml_document empty;
    FUZZ_CHECK(QString::fromStdString(query.evaluate_string(empty)) == text);
}

// Blanks at both ends go first, then line breaks (CR LF) at the start and at the end.
QString Trimmed(QString text) {
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.startsWith(QLatin1String("\r\n")))
        text.remove(0, 2);
    while (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

void CheckEscaping(const QString& text) {
    const QString stored = EscapeText(text);
    FUZZ_CHECK(!stored.contains(QLatin1String("\r\n")));
    FUZZ_CHECK(!stored.contains(QLatin1Char('\t')));
    FUZZ_CHECK(UnescapeText(stored) == Trimmed(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = SplitInput(data, size, 1).first();
    CheckXPathLiteral(text);
    CheckEscaping(text);
    return 0;
}
