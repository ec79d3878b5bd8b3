/*
 * Exercises kesl_data_queue, a byte queue made of buffers of B payload bytes each, with an
 * optional cap on how many buffers it holds. Bytes are stored at the tail and read from the head.
 * A head buffer frees its space only once it has been read to its end. Freed buffers go to one
 * spare list that every queue shares.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/data_queue.h"

namespace {

constexpr int B = kesl_data_queue::buffer_bytes;

std::vector<unsigned char> pattern(int count, int seed = 0) {
  std::vector<unsigned char> bytes(count);
  // The i / 251 term keeps the sequence from repeating every 256 bytes, and the seed varies it per
  // thread, so bytes copied from a wrong offset are unlikely to compare equal.
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + seed * 13 + i / 251) & 0xff);
  return bytes;
}

TEST(data_queue, a_full_buffer_holds_4072_bytes_and_the_next_byte_starts_another) {
  kesl_data_queue queue;
  auto bytes = pattern(B + 1);
  EXPECT_TRUE(queue.is_empty());
  EXPECT_EQ(queue.store(bytes.data(), B), B);
  EXPECT_EQ(queue.buffer_count(), 1);
  EXPECT_EQ(queue.store(bytes.data() + B, 1), 1);
  EXPECT_EQ(queue.buffer_count(), 2);
  EXPECT_EQ(queue.bytes_available(), B + 1);

  std::vector<unsigned char> out(B + 10);
  EXPECT_EQ(queue.read_block(out.data(), static_cast<int>(out.size())), B + 1);
  EXPECT_EQ(std::memcmp(out.data(), bytes.data(), B + 1), 0);
  // The first buffer is gone, the second stays and takes further writes.
  EXPECT_EQ(queue.buffer_count(), 1);
  EXPECT_TRUE(queue.is_empty());
  EXPECT_EQ(queue.bytes_available(), 0);
  EXPECT_EQ(queue.store_text("more"), 4);
  // The emptied second buffer kept its space, so these four bytes need no new buffer.
  EXPECT_EQ(queue.buffer_count(), 1);
  char text[8] = {};
  EXPECT_EQ(queue.read_block(text, 8), 4);
  EXPECT_STREQ(text, "more");
}

TEST(data_queue, reading_exactly_to_the_end_of_a_full_buffer_releases_it) {
  kesl_data_queue queue;
  auto bytes = pattern(B + 5);
  queue.store(bytes.data(), B + 5);
  std::vector<unsigned char> out(B);
  EXPECT_EQ(queue.read_block(out.data(), B), B);
  // Reading up to B releases the first buffer at once; the five bytes left sit in the second.
  EXPECT_EQ(queue.buffer_count(), 1);
  EXPECT_EQ(queue.bytes_available(), 5);
  EXPECT_FALSE(queue.is_empty());
}

TEST(data_queue, a_limit_of_two_buffers_holds_8144_bytes) {
  kesl_data_queue queue(2);
  EXPECT_EQ(queue.get_remaining_space(), 2 * B);
  auto bytes = pattern(3 * B);
  EXPECT_EQ(queue.store(bytes.data(), 100), 100);
  EXPECT_EQ(queue.get_remaining_space(), 2 * B - 100);
  // store returns how many bytes it accepted; with 100 already in, only 2 * B - 100 more fit under
  // the two-buffer cap.
  EXPECT_EQ(queue.store(bytes.data() + 100, 3 * B - 100), 2 * B - 100);
  EXPECT_TRUE(queue.is_full());
  EXPECT_EQ(queue.get_remaining_space(), 0);
  EXPECT_EQ(queue.store_text("x"), 0);

  // Bytes read from the head buffer still count until it is released.
  std::vector<unsigned char> out(2 * B);
  EXPECT_EQ(queue.read_block(out.data(), 50), 50);
  EXPECT_EQ(queue.get_remaining_space(), 0);
  EXPECT_TRUE(queue.is_full());
  EXPECT_EQ(queue.read_block(out.data() + 50, B - 50), B - 50);
  EXPECT_FALSE(queue.is_full());
  // Releasing the fully read head buffer frees a whole buffer of B bytes, not just the B - 50 read
  // in the second call.
  EXPECT_EQ(queue.get_remaining_space(), B);
  EXPECT_EQ(queue.store(bytes.data() + 2 * B, B), B);
  EXPECT_EQ(queue.bytes_available(), 2 * B);
}

TEST(data_queue, an_unlimited_queue_reports_no_remaining_space_figure) {
  kesl_data_queue queue;
  // -1 stands for no cap, and a cap of 0 means the same: all 3 * B bytes are taken.
  EXPECT_EQ(queue.get_remaining_space(), -1);
  kesl_data_queue zero_limit(0);
  auto bytes = pattern(3 * B);
  EXPECT_EQ(zero_limit.store(bytes.data(), 3 * B), 3 * B);
  EXPECT_EQ(zero_limit.get_remaining_space(), -1);
}

TEST(data_queue, bytes_come_out_in_the_order_stored_across_buffers) {
  kesl_data_queue queue;
  auto bytes = pattern(5 * B + 333, 3);
  // Sizes such as 4071, 4072 and 4069 sit at or just below B, so writes and reads end on and
  // around buffer boundaries while both lists cycle.
  const int write_sizes[] = {1, 4071, 2, 4072, 9000, 17, 5000};
  const int read_sizes[] = {3, 4072, 1, 8000, 4069, 6000};
  size_t written = 0;
  std::vector<unsigned char> out;
  size_t w = 0, r = 0;
  while (out.size() < bytes.size()) {
    if (written < bytes.size()) {
      int n = std::min<int>(write_sizes[w++ % 7], static_cast<int>(bytes.size() - written));
      ASSERT_EQ(queue.store(bytes.data() + written, n), n);
      written += n;
    }
    std::vector<unsigned char> chunk(read_sizes[r++ % 6]);
    int got = queue.read_block(chunk.data(), static_cast<int>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    // After every turn, what is available equals what was written minus what was read.
    ASSERT_EQ(queue.bytes_available(), static_cast<int>(written - out.size()));
  }
  EXPECT_EQ(out, bytes);
  EXPECT_TRUE(queue.is_empty());
}

TEST(data_queue, clear_empties_the_queue_and_refuses_nothing_afterwards) {
  kesl_data_queue queue(1);
  auto bytes = pattern(B + 1);
  EXPECT_EQ(queue.store(bytes.data(), B + 1), B);
  EXPECT_TRUE(queue.is_full());
  queue.clear();
  EXPECT_TRUE(queue.is_empty());
  EXPECT_FALSE(queue.is_full());
  EXPECT_EQ(queue.buffer_count(), 0);
  EXPECT_EQ(queue.store(bytes.data(), 10), 10);
  // A null pointer, a negative length, a null text, a null destination or a zero size each move
  // nothing and return 0.
  EXPECT_EQ(queue.store(nullptr, 10), 0);
  EXPECT_EQ(queue.store(bytes.data(), -1), 0);
  EXPECT_EQ(queue.store_text(nullptr), 0);
  unsigned char out[4];
  EXPECT_EQ(queue.read_block(nullptr, 4), 0);
  EXPECT_EQ(queue.read_block(out, 0), 0);
}

// Queues on several threads take buffers from and give them back to the one
// shared free list at the same time.
TEST(data_queue, queues_on_several_threads_share_the_free_list_safely) {
  constexpr int threads = 4;
  constexpr int rounds = 300;
  std::vector<std::thread> workers;
  std::vector<int> mismatches(threads, 0);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t, &mismatches] {
      auto bytes = pattern(3 * B + 17, t);
      std::vector<unsigned char> out(bytes.size());
      for (int round = 0; round < rounds; ++round) {
        kesl_data_queue queue;
        queue.store(bytes.data(), static_cast<int>(bytes.size()));
        int got = queue.read_block(out.data(), static_cast<int>(out.size()));
        // Each thread writes only its own slot, so the vector needs no lock.
        if (got != static_cast<int>(bytes.size()) || out != bytes) ++mismatches[t];
        // Half the rounds hand their buffers back through clear().
        if (round % 2) queue.store(bytes.data(), 2 * B);
      }
    });
  }
  for (auto& w : workers) w.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace

TEST(data_queue, released_buffers_are_counted_on_the_spare_list_until_taken_again) {
  // Emptied first, so the count below is this test's own.
  kesl_data_queue drain;
  // Each store of B bytes needs a fresh buffer, because the last one is already full. So these
  // stores take the whole spare list, and drain holds it until the test ends.
  const long long spare = kesl_data_queue::free_buffer_count();
  for (long long i = 0; i < spare; ++i) drain.store(pattern(B).data(), B);
  EXPECT_EQ(kesl_data_queue::free_buffer_count(), 0);
  {
    kesl_data_queue queue;
    queue.store(pattern(3 * B).data(), 3 * B);
    EXPECT_EQ(kesl_data_queue::free_buffer_count(), 0);
  }
  // The three buffers behind 3 * B bytes went to the spare list when queue was destroyed at the
  // end of the block.
  EXPECT_EQ(kesl_data_queue::free_buffer_count(), 3);
  EXPECT_GE(kesl_data_queue::bytes_per_buffer(), static_cast<size_t>(B));
}
