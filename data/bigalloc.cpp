#include "bigalloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "workers.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace tv {
namespace {
constexpr size_t kBig = size_t{1} << 20;
constexpr size_t kPiece = size_t{2} << 20;
constexpr size_t kPage = 4096;
size_t RoundUp(size_t v, size_t to) {
    return (v + to - 1) / to * to;
}
#if defined(__linux__)
// The pages of a block being filled in on the workers: how many of its pieces are still to
// come, and whether it was freed meanwhile (pieces not yet handed out are then left out).
struct Filling {
    std::atomic<int> left{0};  // pieces handed to the workers and not through
    std::atomic<bool> freed{false};
};
struct Fillings {
    std::mutex lock;
    std::unordered_map<void*, std::shared_ptr<Filling>> blocks;
};
// Kept to the very end: blocks of shared state are freed when the program exits.
Fillings& Filled() {
    static auto* f = new Fillings;
    return *f;
}

// Pieces of blocks made while a group is open on this thread, to be filled in when it ends.
struct Piece {
    std::shared_ptr<Filling> block;
    char* at;
    size_t size;
};
thread_local bool grouping = false;
thread_local std::vector<Piece> grouped;

void Submit(Piece piece) {
    piece.block->left.fetch_add(1);
    WorkerPool::Get().Submit([piece] {
        if (!piece.block->freed.load()) madvise(piece.at, piece.size, MADV_POPULATE_WRITE);
        piece.block->left.fetch_sub(1);
    });
}

// Fills in the pages on the workers, a piece of kPiece bytes per task, and returns at once:
// the blocks that a load makes one after the other are then filled on every core together,
// while the caller goes on. A page written before its task comes is simply filled in by that
// write.
void Populate(void* p, size_t size) {
    auto f = std::make_shared<Filling>();
    {
        std::lock_guard<std::mutex> lock(Filled().lock);
        Filled().blocks[p] = f;
    }
    for (size_t at = 0; at < size; at += kPiece) {
        Piece piece{f, static_cast<char*>(p) + at, std::min(kPiece, size - at)};
        if (grouping)
            grouped.push_back(std::move(piece));
        else
            Submit(std::move(piece));
    }
}

// A block is unmapped only when no task fills it in any more.
void EndFilling(void* p) {
    std::shared_ptr<Filling> f;
    {
        std::lock_guard<std::mutex> lock(Filled().lock);
        auto it = Filled().blocks.find(p);
        if (it == Filled().blocks.end()) return;
        f = std::move(it->second);
        Filled().blocks.erase(it);
    }
    // In one order with the handing out (sequentially consistent): a piece handed out after
    // this sees the block freed.
    f->freed.store(true);
    while (f->left.load() > 0)
        if (!WorkerPool::Get().RunOne()) WorkerPool::Get().WaitForAny(std::chrono::milliseconds(1));
}
#endif
}  // namespace

bool BigAllocatesZeroed(size_t bytes) {
#if defined(__linux__)
    return bytes >= kBig;
#else
    (void)bytes;
    return false;
#endif
}

void* BigAllocate(size_t bytes, bool populate) {
#if defined(__linux__)
    if (bytes >= kBig) {
        // Mapped on its own, so that it comes zeroed and goes back to the system when freed.
        // Ordinary pages, filled in on the workers: on virtual machines that hand freed memory
        // back to the host, huge pages are always the host's fresh ones and cost two to three
        // times as much to fill as small pages do.
        const size_t size = RoundUp(bytes, kPage);
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        if (populate) Populate(p, size);
        return p;
    }
#endif
    return ::operator new(bytes);
}

BigFillGroup::BigFillGroup() {
#if defined(__linux__)
    outer_ = !grouping;
    grouping = true;
#endif
}

BigFillGroup::~BigFillGroup() {
    Close();
}

void BigFillGroup::Close() {
    if (!outer_) return;
    outer_ = false;
    FillNow();
}

void BigFillGroup::FillNow() {
#if defined(__linux__)
    grouping = false;
    std::vector<Piece> pieces;
    pieces.swap(grouped);
    for (Piece& piece : pieces) Submit(std::move(piece));
#endif
}

void BigFree(void* p, size_t bytes) {
    if (!p) return;
#if defined(__linux__)
    if (bytes >= kBig) {
        EndFilling(p);
        munmap(p, RoundUp(bytes, kPage));
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace tv
