#include "catalog/DocumentMemory.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "support/LargePages.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace DocumentMemory {

namespace {

constexpr size_t kPagesPerBlock = kBlockBytes / kPageBytes;

using Span = std::pair<char*, size_t>;

// The spans made ready for a build in the order it takes them: pugixml copies each text whole
// and then makes the nodes of what it copied, so each text is followed by the blocks' share
// of the nodes up to it (in proportion to the texts so far), and the rest of the blocks
// follow the last. Every span is whole large pages.
std::vector<Span> InOrderOfUse(const std::vector<Span>& blocks, const std::vector<Span>& texts) {
    size_t blockBytes = 0, textBytes = 0;
    for (const Span& block : blocks)
        blockBytes += block.second;
    for (const Span& text : texts)
        textBytes += text.second;
    std::vector<Span> order;
    size_t block = 0, within = 0, blocksSoFar = 0;
    const auto blocksUpTo = [&](size_t bytes) {
        while (blocksSoFar < bytes && block < blocks.size()) {
            const size_t wanted =
                (bytes - blocksSoFar + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
            const size_t taken = std::min(blocks[block].second - within, wanted);
            order.emplace_back(blocks[block].first + within, taken);
            blocksSoFar += taken;
            within += taken;
            if (within == blocks[block].second) {
                ++block;
                within = 0;
            }
        }
    };
    size_t textsSoFar = 0;
    for (const Span& text : texts) {
        order.push_back(text);
        textsSoFar += text.second;
        blocksUpTo(size_t(double(blockBytes) * double(textsSoFar) / double(textBytes)));
    }
    blocksUpTo(blockBytes);
    return order;
}

// A block of large pages, handed out a page at a time: first in order, then the pages given
// back. Its pages are all alike, so any free one will do.
struct Block {
    char* base = nullptr;
    size_t used = 0;       // pages handed out in order so far
    size_t live = 0;       // pages out now
    void* free = nullptr;  // the pages given back, each holding the address of the next
    bool full() const { return used == kPagesPerBlock && !free; }
};

class Blocks {
  public:
    void* take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (open_.empty() && !addBlock())
            return nullptr;
        Block* block = open_.back();
        void* page;
        if (block->free) {
            page = block->free;
            block->free = *static_cast<void**>(page);
        } else {
            page = block->base + block->used++ * kPageBytes;
        }
        ++block->live;
        ++pages_;
        if (block->full())
            open_.pop_back();
        return page;
    }

    // A text pugixml copies whole (a part of a catalog parsed from a copy, listings appended)
    // is mapped on its own, and touched before the copy fills it: one made ready for its size,
    // or one mapped and touched now.
    void* takeLarge(size_t bytes) {
        const size_t mapped = largeMapping(bytes);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto ready = std::find_if(ready_.begin(), ready_.end(), [&](const auto& text) {
                return text.second == mapped;
            });
            if (ready != ready_.end()) {
                char* memory = ready->first;
                ready_.erase(ready);
                large_.emplace(reinterpret_cast<uintptr_t>(memory), mapped);
                return memory;
            }
        }
        char* memory = mapLarge(mapped);
        if (!memory)
            return nullptr;
        TouchLargePagesSideBySide({{memory, mapped}});
        const std::lock_guard<std::mutex> lock(mutex_);
        large_.emplace(reinterpret_cast<uintptr_t>(memory), mapped);
        return memory;
    }

    // False when the memory is neither a page of a block nor mapped on its own.
    bool give(void* memory) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto large = large_.find(reinterpret_cast<uintptr_t>(memory));
            large != large_.end()) {
#ifdef __linux__
            ::munmap(memory, large->second);
#endif
            large_.erase(large);
            return true;
        }
        Block* block = blockOf(memory);
        if (!block)
            return false;
        const bool wasFull = block->full();
        *static_cast<void**>(memory) = block->free;
        block->free = memory;
        --block->live;
        --pages_;
        if (wasFull)
            open_.push_back(block);
        // An empty block goes back to the system, unless it is the last one open: a small
        // document made and freed again and again would take a fresh block each time.
        if (block->live == 0 && open_.size() > 1)
            removeBlock(block);
        return true;
    }

    // The empty blocks but one go back to the system: those made ready for a document that
    // did not need them; and the texts made ready and not asked for.
    void trim() {
        {
            const std::lock_guard<std::mutex> lock(aheadMutex_);
            pagesAhead_.finish();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Block*> empty;
        for (Block* block : open_)
            if (block->live == 0)
                empty.push_back(block);
        for (size_t i = 1; i < empty.size(); ++i)
            removeBlock(empty[i]);
#ifdef __linux__
        for (const auto& text : ready_)
            ::munmap(text.first, text.second);
#endif
        ready_.clear();
    }

    Usage usage() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return Usage{int(byBase_.size()), pages_, int(large_.size()), int(ready_.size())};
    }

    // Blocks enough for `bytes` more and the large texts of the sizes `texts`, their pages
    // given their memory on the other cores: that would otherwise fall to the one thread
    // that builds a large document.
    void prepare(size_t bytes, const std::vector<size_t>& texts) {
        size_t room = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (const Block* block : open_)
                room += (kPagesPerBlock - block->used) * kPageBytes;
        }
        // The last block is made ready only as far as the bytes reach: the rest of it is there
        // for what the estimate missed, and costs nothing unless it is used.
        std::vector<Span> blocks, large;
        for (size_t left = bytes > room ? bytes - room : 0; left > 0;) {
            char* base = mapBlock();
            if (!base)
                break;
            const size_t touched =
                std::min(kBlockBytes, (left + kLargePageBytes - 1) & ~(kLargePageBytes - 1));
            blocks.emplace_back(base, touched);
            left -= std::min(left, touched);
        }
        for (const size_t text : texts) {
            if (text < kLargeBytes)
                continue;
            const size_t mapped = largeMapping(text);
            if (char* memory = mapLarge(mapped))
                large.emplace_back(memory, mapped);
        }
        // Their pages are asked for while the document is built, which takes them at once:
        // the build does not wait for the system before it starts. Where the system cannot be
        // asked so, they are touched now, out of every list until then (a touch writes).
        const std::vector<Span> inOrder = InOrderOfUse(blocks, large);
        if (!inOrder.empty() && !askAhead(inOrder))
            TouchLargePagesSideBySide(inOrder);
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& block : blocks)
            addBlock(block.first);
        ready_.insert(ready_.end(), large.begin(), large.end());
    }

  private:
    bool askAhead(const std::vector<Span>& spans) {
        const std::lock_guard<std::mutex> lock(aheadMutex_);
        return pagesAhead_.start(spans);
    }

    bool addBlock() {
        char* base = mapBlock();
        if (!base)
            return false;
        addBlock(base);
        return true;
    }

    void addBlock(char* base) {
        auto block = std::make_unique<Block>();
        block->base = base;
        // Below the block being used up, so that it is used up first.
        open_.insert(open_.begin(), block.get());
        byBase_.emplace(reinterpret_cast<uintptr_t>(base), std::move(block));
    }

    // A large text takes whole large pages.
    static size_t largeMapping(size_t bytes) {
        return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    }

    static char* mapLarge(size_t mapped) {
#ifdef __linux__
        void* memory =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        PreferLargePages(memory, mapped);
        return static_cast<char*>(memory);
#else
        (void)mapped;
        return nullptr;
#endif
    }

    static char* mapBlock() {
#ifdef __linux__
        // Mapped a large page longer and cut to a large page's boundary, so that the system
        // can back every part of it with large pages.
        const size_t mapped = kBlockBytes + kLargePageBytes;
        void* memory =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        char* start = static_cast<char*>(memory);
        char* base = reinterpret_cast<char*>(
            (reinterpret_cast<uintptr_t>(start) + kLargePageBytes - 1) & ~(kLargePageBytes - 1));
        if (base > start)
            ::munmap(start, size_t(base - start));
        if (char* end = base + kBlockBytes; end < start + mapped)
            ::munmap(end, size_t(start + mapped - end));
        PreferLargePages(base, kBlockBytes);
        return base;
#else
        return nullptr;
#endif
    }

    void removeBlock(Block* block) {
        open_.erase(std::find(open_.begin(), open_.end(), block));
#ifdef __linux__
        ::munmap(block->base, kBlockBytes);
#endif
        byBase_.erase(reinterpret_cast<uintptr_t>(block->base));
    }

    Block* blockOf(void* memory) const {
        const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
        auto after = byBase_.upper_bound(address);
        if (after == byBase_.begin())
            return nullptr;
        Block* block = std::prev(after)->second.get();
        return address < reinterpret_cast<uintptr_t>(block->base) + kBlockBytes ? block : nullptr;
    }

    std::mutex mutex_;
    std::map<uintptr_t, std::unique_ptr<Block>> byBase_;
    std::vector<Block*> open_;           // the blocks with a page to hand out, the latest last
    std::map<uintptr_t, size_t> large_;  // the mappings of their own, by address: their lengths
    std::vector<Span> ready_;            // texts made ready: address and length
    long long pages_ = 0;
    std::mutex aheadMutex_;  // documents may be read on several threads at once
    LargePagesAhead pagesAhead_;
};

// Never destroyed: documents freed at the program's exit still give their pages back.
Blocks& TheBlocks() {
    static Blocks* blocks = new Blocks;
    return *blocks;
}

std::atomic<bool> largePages{false};

#if defined(__SANITIZE_ADDRESS__)
#define TAPESHELF_ADDRESS_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAPESHELF_ADDRESS_CHECKER 1
#endif
#endif

bool SystemOffersLargePages() {
#if defined(__linux__) && !defined(TAPESHELF_ADDRESS_CHECKER)
    // "always [madvise] never": the blocks ask for them, so anything but never will do.
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
#else
    // Elsewhere the C library's memory; and under the address checker, whose watch of the
    // C library's memory is worth more than the speed.
    return false;
#endif
}

}  // namespace

void* allocate(size_t bytes) {
    if (largePages.load(std::memory_order_relaxed)) {
        void* memory = bytes == kPageBytes    ? TheBlocks().take()
                       : bytes >= kLargeBytes ? TheBlocks().takeLarge(bytes)
                                              : nullptr;
        if (memory)
            return memory;
    }
    return std::malloc(bytes);
}

void deallocate(void* memory) {
    if (memory && !TheBlocks().give(memory))
        std::free(memory);
}

bool install() {
    static const bool installed = [] {
        if (!SystemOffersLargePages())
            return false;
        pugi::set_memory_management_functions(allocate, deallocate);
        largePages = true;
        return true;
    }();
    return installed;
}

void prepare(size_t bytes, const std::vector<size_t>& texts) {
    if (largePages.load(std::memory_order_relaxed))
        TheBlocks().prepare(bytes, texts);
}

void trim() {
    TheBlocks().trim();
}

Usage usage() {
    return TheBlocks().usage();
}

}  // namespace DocumentMemory
