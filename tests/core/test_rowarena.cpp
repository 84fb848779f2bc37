// The dataset's row storage on its own: rows wide enough that the arena reaches its
// largest blocks (mapped ones outside sanitizer builds) after a few dozen rows, with
// long texts, released slots and reuse.
#include "core/ClientDataSet.h"
#include "core/RowArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sirko {
namespace {

TEST(RowArena, RowsStayApartAcrossBlockSizesAndReuse) {
    constexpr size_t kCells = 5000; // 80 KB rows: blocks of 16, 16, 32 and then 52 rows
    TRowArena arena;
    arena.Reset(kCells);
    const auto text = [](size_t row, size_t cell) {
        return "rad " + std::to_string(row) + " celle " + std::to_string(cell) + " med lang tekst";
    };
    std::vector<TCell*> rows;
    for (size_t r = 0; r < 200; ++r) {
        TCell* row = arena.Allocate();
        for (size_t c = 0; c < kCells; c += 999) {
            ASSERT_TRUE(row[c].IsNull());
            row[c].SetText(text(r, c));
        }
        row[kCells - 1].SetInt(static_cast<int64_t>(r));
        rows.push_back(row);
    }
    for (size_t r = 0; r < 200; r += 3) { // every third row freed and taken again
        arena.Release(rows[r]);
        rows[r] = arena.Allocate();
        EXPECT_TRUE(rows[r][0].IsNull());
        rows[r][kCells - 1].SetInt(-static_cast<int64_t>(r));
    }
    for (size_t r = 0; r < 200; ++r) {
        SCOPED_TRACE(r);
        if (r % 3 == 0) {
            EXPECT_EQ(rows[r][kCells - 1].GetInt(), -static_cast<int64_t>(r));
            continue;
        }
        EXPECT_EQ(rows[r][kCells - 1].GetInt(), static_cast<int64_t>(r));
        for (size_t c = 0; c < kCells; c += 999)
            ASSERT_EQ(rows[r][c].GetText(), text(r, c));
    }
    for (TCell* row : rows)
        arena.DestroyRow(row); // frees the long texts before the blocks go
    arena.Reset(kCells);
    EXPECT_TRUE(arena.Allocate()[0].IsNull());
    arena.Reset(0);
}

} // namespace
} // namespace sirko
