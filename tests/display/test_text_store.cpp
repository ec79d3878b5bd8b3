// Scrollback storage takes its 64 KiB segments and blocks from the process's
// block pool and gives every one back when it is cleared; what does not fit
// a block comes from the heap.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/block_pool.h"
#include "display/compact_render_list.h"
#include "display/text_model_fixture.h"
#include "display/text_store.h"

namespace {

std::size_t blocks_out() { return kesl_block_pool::shared().counts().blocks_out; }

struct record {
  uint64_t a;
  uint64_t b;
};

TEST(text_store, segments_of_one_block_come_from_the_pool_and_go_back) {
  const std::size_t before = blocks_out();
  {
    kesl_segmented_array<record> records;
    static_assert(kesl_segmented_array<record>::segment_bytes == kesl_block_pool::block_bytes);
    const std::size_t count = 3 * kesl_segmented_array<record>::segment_size + 5;
    for (uint64_t i = 0; i < count; ++i) records.push_back({i, ~i});
    EXPECT_EQ(blocks_out(), before + 4);
    for (uint64_t i = 0; i < count; ++i) ASSERT_EQ(records[i].a + ~records[i].b, 2 * i) << i;

    records.clear();  // keeps its segments
    EXPECT_EQ(blocks_out(), before + 4);
    records.release();
    EXPECT_EQ(blocks_out(), before);

    kesl_segmented_array<record, 4> small;  // segments smaller than a block
    small.push_back({1, 2});
    EXPECT_EQ(blocks_out(), before);
    records.push_back({7, 8});  // given back by the destructor
  }
  EXPECT_EQ(blocks_out(), before);
}

TEST(text_store, text_blocks_come_from_the_pool_and_a_line_too_long_for_one_from_the_heap) {
  const std::size_t before = blocks_out();
  kesl_text_arena arena;
  const std::string line(100, 'q');
  for (int i = 0; i < 1000; ++i) {  // 100,000 bytes: two blocks
    char* text = nullptr;
    std::memcpy(arena.grow_open(text, 0, line.size()), line.data(), line.size());
  }
  EXPECT_EQ(blocks_out(), before + 2);

  // A line of more than a quarter block gets a heap block twice its size,
  // and when it outgrows that, moves whole to a bigger one.
  char* open = nullptr;
  const std::string first(40000, 'r'), second(50000, 's');
  std::memcpy(arena.grow_open(open, 0, first.size()), first.data(), first.size());
  std::memcpy(arena.grow_open(open, first.size(), second.size()), second.data(), second.size());
  EXPECT_EQ(std::string(open, first.size() + second.size()), first + second);
  EXPECT_EQ(blocks_out(), before + 2);
  EXPECT_EQ(arena.used_bytes(), 100000u + first.size() + second.size());

  arena.release();
  EXPECT_EQ(blocks_out(), before);
  EXPECT_EQ(arena.used_bytes(), 0u);
}

TEST(text_store, a_cleared_model_and_render_list_give_back_every_block) {
  const std::size_t before = blocks_out();
  kesl_text_model model;
  setup_test_model(model, 30);
  kesl_compact_render_list records;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "line " + std::to_string(i) + " of the scrollback, long enough to wrap\n";
    model.append_text(line.c_str());
    records.append(line.data(), line.size(), 0x336699, 0, 0);
  }
  EXPECT_GT(blocks_out(), before + 5);
  EXPECT_EQ(model.source_line_count(), 5000u);
  model.clear_text();
  records.clear();
  EXPECT_EQ(blocks_out(), before);
}

}  // namespace
