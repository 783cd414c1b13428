#pragma once

#include <cstddef>
#include <vector>

// The memory of every pugixml document in the program: its pages of nodes and attributes
// come from blocks of the system's large (2 MiB) pages where the system gives them, and so do
// the large texts it copies whole and the catalog texts it parses in place (each given its
// memory on several cores, see prepare); the rest comes from the C library. A catalog of a
// million listings takes over a gigabyte of such pages: with small pages the system stops
// the program some 300,000 times to hand them over and the processor misses its table of
// pages at every step of a walk; with large pages, some 600 times.
namespace DocumentMemory {

// Makes pugixml take its memory from here; once, before the first document is made. False
// where the system has no large pages to offer (then pugixml keeps the C library's).
bool install();

// Makes ready pages for about `bytes` of documents about to be built (see CatalogDocument's
// load and a CSV import's append), and the texts of the sizes `texts` that pugixml is about
// to copy whole, in the order it copies them (the pieces of an append, the nodes of each made
// after its copy): a later request for a large text of such a size takes one of them. The
// blocks beyond those open and the texts are mapped, and the system is asked for their pages
// on the other cores while the document is built, in the order the build takes them; where
// it cannot be asked so, they are touched side by side before this returns.
void prepare(size_t bytes, const std::vector<size_t>& texts = {});
// Gives back what was made ready and not used (more than a parse needed, a file that did not
// parse, an append that failed, texts not asked for).
void trim();

// The blocks held now, and the pages handed out from them: what the tests check.
struct Usage {
    int blocks = 0;
    long long pages = 0;
    int large = 0;       // texts mapped on their own
    int readyTexts = 0;  // texts made ready and not yet handed out
};
Usage usage();

// The page pugixml asks for, a block's size, and the smallest text mapped on its own.
constexpr size_t kPageBytes = 32768;
constexpr size_t kBlockBytes = size_t(32) << 20;
constexpr size_t kLargeBytes = size_t(4) << 20;

// The allocator itself, as pugixml calls it.
void* allocate(size_t bytes);
void deallocate(void* memory);

}  // namespace DocumentMemory
