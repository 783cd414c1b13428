#include <memory>

#include "Bench.h"
#include "catalog/CatalogDocument.h"

// The catalog document's load alone: what the program adds to pugixml's parse.
double MeasureLoad(BenchContext& context) {
    std::unique_ptr<CatalogDocument> document;
    return Measure(
        context.repeat, [&] { document = std::make_unique<CatalogDocument>(); },
        [&] { document->load(context.folder.catalog()); });
}
