// Storage for the rows of one dataset: every row is the same number of cells, carved
// out of large blocks, so that a million appended rows cost a few hundred allocations
// and touch memory in order instead of one allocation per row. A released row's slot
// is reused by the next row; the blocks go back only on Reset or destruction.
#pragma once

#include <cstddef>
#include <vector>

namespace sirko {

class TCell;

class TRowArena {
public:
    TRowArena() = default;
    ~TRowArena();
    TRowArena(const TRowArena&) = delete;
    TRowArena& operator=(const TRowArena&) = delete;

    // Forgets every row and gives the blocks back; rows still in use must have had
    // their cells destroyed (DestroyRow) first. New rows get cellsPerRow cells.
    void Reset(size_t cellsPerRow);
    // A row of NULL cells.
    TCell* Allocate();
    // Destroys the row's cells (freeing long texts) and keeps the slot for reuse.
    void Release(TCell* row);
    // Destroys the row's cells only; for dropping all rows before Reset.
    void DestroyRow(TCell* row) const;

    size_t CellsPerRow() const { return cellsPerRow_; }

private:
    void AddBlock();

    size_t cellsPerRow_ = 0;
    struct TBlock {
        void* start;
        bool mapped; // a full-size block of its own mapping
    };
    std::vector<TBlock> blocks_;
    size_t rowsInBlocks_ = 0; // rows the blocks hold in all
    TCell* next_ = nullptr;   // first unused row of the last block
    size_t rowsLeft_ = 0;     // unused rows after next_
    std::vector<TCell*> free_;
};

} // namespace sirko
