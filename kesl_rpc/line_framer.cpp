/*
 * Builds and checks the frames described in the header. The transmit side writes a ten-byte header
 * and then the block into tx_queue_. The receive side parses headers and blocks out of rx_queue_
 * through a small state machine: rx_store_framed_bytes appends bytes and may pull a header at
 * once, rx_get_data_block_available pulls a header when needed, waits for N bytes, checks the
 * block's CRC-32 and holds the block in block_, and rx_get_data_block hands it over and goes back
 * to awaiting a header. A failed check sets rx_failed, which only reset() leaves.
 */
#include "kesl_rpc/line_framer.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "core/log.h"
#include "kesl_rpc/crc32.h"

namespace {

// Writes the value least significant byte first, the order the header uses: 0x01020304 becomes the
// bytes 04 03 02 01.
void put_le32(unsigned char* out, uint32_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
}

// The inverse of put_le32: the bytes 04 03 02 01 give 0x01020304.
uint32_t get_le32(const unsigned char* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

}  // namespace

kesl_line_framer_basic::kesl_line_framer_basic() = default;
kesl_line_framer_basic::~kesl_line_framer_basic() = default;

int kesl_line_framer_basic::tx_store_data_block(const void* data, std::size_t size) {
  // Null data is sent as an empty frame, so the data CRC below covers zero bytes, and kesl_crc32
  // returns 0 for that.
  if (data == nullptr) size = 0;
  if (size > max_frame_size) {
    library_code_notifyf(
        KESL_HARDFAIL, KESL_MOD_RPC_BASIC_FRAMER,
        "Error in kesl_line_framer_basic::tx_store_data_block(), data frame size %zu is too large.", size);
    return 0;
  }
  // Room is checked for the whole frame before anything is stored, so a refused call leaves the
  // queue unchanged. A negative value means an unbounded queue and skips the check. Example: a
  // 100-byte block needs 110 bytes of room.
  const int remaining = tx_queue_.get_remaining_space();
  if (remaining >= 0 && static_cast<std::size_t>(remaining) < size + header_size) {
    library_code_notifyf(
        KESL_SANITY, KESL_MOD_RPC_BASIC_FRAMER,
        "Warning in kesl_line_framer_basic::tx_store_data_block(), out of space in outgoing data queue.");
    return 0;
  }

  // The header holds the length, then the data CRC, then the low 16 bits of a CRC over those first
  // 8 bytes, so a damaged length is caught before anyone trusts it.
  unsigned char header[header_size];
  put_le32(header, static_cast<uint32_t>(size));
  put_le32(header + 4, kesl_crc32(data, size));
  const uint32_t header_crc = kesl_crc32(header, 8);
  header[8] = static_cast<unsigned char>(header_crc);
  header[9] = static_cast<unsigned char>(header_crc >> 8);

  tx_queue_.store(header, header_size);
  // An empty block is only its header. The cast to int holds because size is at most
  // max_frame_size here.
  if (size > 0) tx_queue_.store(data, static_cast<int>(size));
  return 1;
}

int kesl_line_framer_basic::tx_get_framed_bytes(void* buffer, int capacity) {
  // A null buffer or a capacity that is not positive reads nothing; otherwise the count is
  // whatever read_block returns.
  if (buffer == nullptr || capacity <= 0) return 0;
  return tx_queue_.read_block(buffer, capacity);
}

bool kesl_line_framer_basic::tx_has_data() const { return !tx_queue_.is_empty(); }

int kesl_line_framer_basic::tx_bytes_available() const { return tx_queue_.bytes_available(); }

// Bytes are queued even after a failure, but they are never parsed, because every read path stops
// at rx_failed.
int kesl_line_framer_basic::rx_store_framed_bytes(const void* data, int size) {
  if (data == nullptr || size <= 0) return 0;
  // Only when the queue is unbounded is an oversized call cut to max_frame_size bytes. The rest of
  // the input is not stored, and the returned count shows how much was taken.
  if (rx_queue_.get_remaining_space() < 0 && static_cast<uint32_t>(size) > max_frame_size) {
    library_code_notifyf(KESL_SANITY, KESL_MOD_RPC_BASIC_FRAMER,
                         "Error in kesl_line_framer_basic::rx_store_framed_bytes(), tried to store %u bytes?",
                         static_cast<unsigned>(size));
    size = static_cast<int>(max_frame_size);
  }
  const int stored = rx_queue_.store(data, size);
  // A short store is only logged; the caller sees the smaller count.
  if (stored < size) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_RPC_BASIC_FRAMER,
                         "Error in kesl_line_framer_basic::rx_store_framed_bytes(), tried to store %u bytes "
                         "but only stored %u.",
                         static_cast<unsigned>(size), static_cast<unsigned>(stored));
  }
  // Look at the header at once, so that an impossible length fails the
  // stream now instead of being waited for.
  if (rx_state_ == rx_awaiting_header && rx_queue_.bytes_available() >= header_size) rx_pull_frame_header();
  return stored;
}

void kesl_line_framer_basic::rx_pull_frame_header() {
  unsigned char header[header_size];
  // Both callers first check that header_size bytes are queued, so a short read here still fails
  // the stream rather than leaving half a header consumed.
  if (rx_queue_.read_block(header, header_size) != header_size) {
    rx_state_ = rx_failed;
    return;
  }
  // Only bytes 0..7 are covered, and just the low 16 bits are compared. For example, a CRC of
  // 0xCBF43926 must appear as byte 8 = 0x26 and byte 9 = 0x39.
  const uint32_t header_crc = kesl_crc32(header, 8);
  const unsigned char crc_low = static_cast<unsigned char>(header_crc);
  const unsigned char crc_high = static_cast<unsigned char>(header_crc >> 8);
  if (header[8] != crc_low || header[9] != crc_high) {
    library_code_notifyf(KESL_PERR, KESL_MOD_RPC_BASIC_FRAMER,
                         "Error in kesl_line_framer_basic::rx_get_pull_frame_header(), expected header "
                         "checksum of 0x%02x%02x, "
                         "got 0x%02x%02x instead.",
                         header[8], header[9], crc_low, crc_high);
    rx_state_ = rx_failed;
    return;
  }
  // The length and the data CRC are read only after the header CRC matched, so a corrupt length
  // cannot make the framer wait for, or allocate, a huge block.
  frame_size_ = get_le32(header);
  expected_crc_ = get_le32(header + 4);
  // Rejecting lengths above max_frame_size here also keeps frame_size_ within int range for the
  // read that follows.
  if (frame_size_ > max_frame_size) {
    library_code_notifyf(KESL_PERR, KESL_MOD_RPC_BASIC_FRAMER,
                         "Error in kesl_line_framer_basic::rx_get_pull_frame_header(), received frame size "
                         "%u exceeds hardcoded "
                         "max of %u.",
                         frame_size_, max_frame_size);
    rx_state_ = rx_failed;
    return;
  }
  rx_state_ = rx_awaiting_data;
}

// Moves the receive state machine as far forward as the queued bytes allow. Once a block is ready,
// further calls return 1 without reading more input.
int kesl_line_framer_basic::rx_get_data_block_available() {
  if (rx_state_ == rx_failed) return 0;
  if (rx_state_ == rx_block_ready) return 1;
  if (rx_state_ == rx_awaiting_header) {
    if (rx_queue_.bytes_available() < header_size) return 0;
    rx_pull_frame_header();
    if (rx_state_ != rx_awaiting_data) return 0;
  }
  // frame_size_ is at most max_frame_size here, so it fits an int.
  if (static_cast<uint32_t>(rx_queue_.bytes_available()) < frame_size_) return 0;

  // A block of zero bytes still gets a buffer, so that the caller always
  // receives a valid pointer.
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[frame_size_ > 0 ? frame_size_ : 1]);
  // The header is already consumed, so a failed allocation must fail the stream: the block bytes
  // could no longer be matched to a header.
  if (!block) {
    library_code_notifyf(
        KESL_HARDFAIL, KESL_MOD_RPC_BASIC_FRAMER,
        "Error in kesl_line_framer_basic::rx_get_data_block_available(), unable to allocate space for frame "
        "of size %u.",
        frame_size_);
    rx_state_ = rx_failed;
    return 0;
  }
  const int wanted = static_cast<int>(frame_size_);
  // With a length of zero nothing is read, and the CRC of zero bytes is 0, so the header's data
  // CRC must also be 0.
  const int got = wanted > 0 ? rx_queue_.read_block(block.get(), wanted) : 0;
  const uint32_t crc = kesl_crc32(block.get(), static_cast<std::size_t>(got));
  // A short read and a CRC mismatch both fail the stream, and the bytes read are already gone from
  // the queue.
  if (got != wanted || crc != expected_crc_) {
    library_code_notifyf(
        KESL_PERR, KESL_MOD_RPC_BASIC_FRAMER,
        "Error in kesl_line_framer_basic::rx_get_data_block_available(), frame of size %u, expected checksum "
        "of 0x%08x but got 0x%08x instead.",
        frame_size_, expected_crc_, crc);
    rx_state_ = rx_failed;
    return 0;
  }
  // The block stays held until rx_get_data_block takes it.
  block_ = std::move(block);
  rx_state_ = rx_block_ready;
  return 1;
}

int kesl_line_framer_basic::rx_get_data_block(std::unique_ptr<unsigned char[]>* out_block,
                                              std::size_t* out_size) {
  // Tries to complete a block first, so callers need not call rx_get_data_block_available
  // beforehand.
  if (rx_state_ != rx_block_ready && !rx_get_data_block_available()) return 0;
  if (!block_) return 0;
  // The size comes from frame_size_, so an empty block reports 0 even though its buffer is one
  // byte long.
  if (out_size != nullptr) *out_size = frame_size_;
  if (out_block != nullptr) {
    *out_block = std::move(block_);
  } else {
    block_.reset();
  }
  // The next header is pulled by the next availability check or store.
  rx_state_ = rx_awaiting_header;
  return 1;
}

int kesl_line_framer_basic::rx_get_remaining_space() const { return rx_queue_.get_remaining_space(); }

const char* kesl_line_framer_basic::get_failure_reason() const {
  // Only the receive side has a failed state; transmit problems show up only in return values.
  return rx_state_ == rx_failed ? "receive data corruption" : nullptr;
}

// Clears every field the state machine uses, so the next byte stored is read as the start of a
// header.
void kesl_line_framer_basic::reset() {
  tx_queue_.clear();
  rx_queue_.clear();
  block_.reset();
  rx_state_ = rx_awaiting_header;
  frame_size_ = 0;
  expected_crc_ = 0;
}
