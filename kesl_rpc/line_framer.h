#pragma once
// The lowest layer of the RPC stack: turns data blocks into a byte stream of
// self-checking frames and a received byte stream back into the same blocks.
//
// Frame on the wire (little-endian):
//   0..3  N, the block length (0 to 4,000,000)
//   4..7  CRC-32 of the N data bytes
//   8..9  low 16 bits of the CRC-32 of bytes 0..7
//   10..  the N data bytes
//
// A corrupted header or block, or an impossible length, fails the receive
// side for good (until reset): a stream that lost step cannot be trusted.
// The framer knows nothing of sockets; its owner feeds and drains it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/data_queue.h"

class kesl_line_framer_basic {
 public:
  static constexpr uint32_t max_frame_size = 4000000;  // checked both ways
  static constexpr int header_size = 10;

  enum rx_state_value : int {
    rx_failed = 0,            // final until reset
    rx_awaiting_header = 1,   // fewer than 10 bytes of the next frame taken
    rx_awaiting_data = 2,     // header accepted, waiting for N data bytes
    rx_block_ready = 3,       // a checked block is held, not yet handed over
  };

  kesl_line_framer_basic();
  ~kesl_line_framer_basic();
  kesl_line_framer_basic(const kesl_line_framer_basic&) = delete;
  kesl_line_framer_basic& operator=(const kesl_line_framer_basic&) = delete;

  // --- transmit side ---
  // Queues one frame holding `size` bytes of `data` (null data: an empty
  // block). Returns 1, or 0 when the block is too large or a bounded queue
  // lacks room; nothing is queued then.
  int tx_store_data_block(const void* data, std::size_t size);
  // Moves up to `capacity` framed bytes into `buffer`; returns how many.
  int tx_get_framed_bytes(void* buffer, int capacity);
  bool tx_has_data() const;
  int tx_bytes_available() const;

  // --- receive side ---
  // Appends received bytes (at most 4,000,000 per call); returns the number
  // taken. Bytes are taken even after a failure, but never consumed.
  int rx_store_framed_bytes(const void* data, int size);
  // 1 when a complete, checked block is held.
  int rx_get_data_block_available();
  // Hands the held block over: 1 and the block (a valid buffer even for an
  // empty block) with its size, or 0 when none is ready. A null `out_block`
  // discards the block.
  int rx_get_data_block(std::unique_ptr<unsigned char[]>* out_block, std::size_t* out_size);
  // Room left in the receive queue; -1 when unbounded (always, here).
  int rx_get_remaining_space() const;
  int rx_state() const { return rx_state_; }

  // "receive data corruption" once the receive side failed, else null.
  const char* get_failure_reason() const;

  // Empties both queues, drops any held block, back to awaiting a header.
  void reset();

 private:
  void rx_pull_frame_header();

  kesl_data_queue tx_queue_;
  kesl_data_queue rx_queue_;
  int rx_state_ = rx_awaiting_header;
  uint32_t frame_size_ = 0;
  uint32_t expected_crc_ = 0;
  std::unique_ptr<unsigned char[]> block_;
};
