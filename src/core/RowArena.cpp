// Row blocks of a dataset. Blocks grow with the dataset (16 rows first, then as many as
// the dataset holds already) up to 4 MB, so a one-row query result stays small and a
// large one is made of few blocks. Blocks of full size are mapped on 2 MB boundaries
// and offered to the kernel for huge pages: a large result then costs a page fault
// per 2 MB instead of one per 4 KB, which is most of the time of a cold append.
#include "RowArena.h"

#include "ClientDataSet.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace sirko {

namespace {

constexpr size_t kFirstBlockRows = 16;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargestBlockBytes = 2 * kHugePage;
// The address sanitizer neither checks nor scans (for leaks) memory mapped here.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#elif defined(__has_feature)
constexpr bool kMapLargeBlocks = !__has_feature(address_sanitizer);
#else
constexpr bool kMapLargeBlocks = true;
#endif

// A full-size block: mapped with room to spare, trimmed to a 2 MB boundary.
void* MapHugeBlock() {
    const size_t span = kLargestBlockBytes + kHugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = aligned + kLargestBlockBytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    madvise(reinterpret_cast<void*>(aligned), kLargestBlockBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

TRowArena::~TRowArena() {
    Reset(0);
}

void TRowArena::Reset(size_t cellsPerRow) {
    for (const TBlock& block : blocks_) {
        if (block.mapped)
            munmap(block.start, kLargestBlockBytes);
        else
            ::operator delete(block.start);
    }
    blocks_.clear();
    free_.clear();
    rowsInBlocks_ = 0;
    next_ = nullptr;
    rowsLeft_ = 0;
    cellsPerRow_ = cellsPerRow;
}

void TRowArena::AddBlock() {
    const size_t rowBytes = std::max<size_t>(cellsPerRow_, 1) * sizeof(TCell);
    const size_t largest = std::max<size_t>(kLargestBlockBytes / rowBytes, 1);
    const size_t rows = std::clamp(rowsInBlocks_, std::min(kFirstBlockRows, largest), largest);
    const size_t bytes = rows * rowBytes;
    const bool mapped = kMapLargeBlocks && rows == largest && bytes > kLargestBlockBytes / 2;
    next_ = static_cast<TCell*>(mapped ? MapHugeBlock() : ::operator new(bytes));
    blocks_.push_back({next_, mapped});
    rowsInBlocks_ += rows;
    rowsLeft_ = rows;
}

TCell* TRowArena::Allocate() {
    TCell* row;
    if (!free_.empty()) {
        row = free_.back();
        free_.pop_back();
    } else {
        if (rowsLeft_ == 0) AddBlock();
        row = next_;
        next_ += cellsPerRow_;
        --rowsLeft_;
    }
    std::uninitialized_default_construct_n(row, cellsPerRow_);
    return row;
}

void TRowArena::Release(TCell* row) {
    DestroyRow(row);
    free_.push_back(row);
}

void TRowArena::DestroyRow(TCell* row) const {
    std::destroy_n(row, cellsPerRow_);
}

} // namespace sirko
