#pragma once

#include <memory>
#include <pugixml.hpp>

#include "catalog/CatalogContents.h"
#include "catalog/ListingSummary.h"

// The catalog's children by kind and the summaries of its listings (as ListingSummaries
// makes them of the listings).
struct SummarizedContents {
    CatalogContents contents;
    // Of contents.listings; never null.
    std::unique_ptr<ListingSummaries> summaries;
};

// Reads both in one go. The walk over the children can only go from one sibling to the next
// and waits on memory for nearly each, so the runs of children it has passed are sorted and
// summarized on other cores while it goes on: the summaries are done soon after the walk.
// `catalog` is the `Catalog` root element; a null node gives nothing.
SummarizedContents ReadSummarizedContents(pugi::xml_node catalog);
