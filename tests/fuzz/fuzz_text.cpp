// XPathLiteral denotes exactly the text it was given.
#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = SplitInput(data, size, 1).first();
    const QByteArray literal = XPathLiteral(text).toUtf8();
    pugi::xpath_query query(literal.constData());
    FUZZ_CHECK(query);
    pugi::xml_document empty;
    FUZZ_CHECK(QString::fromStdString(query.evaluate_string(empty)) == text);
    return 0;
}
