/*
 * Sends and receives each message as two line-framer frames: first a serialized frame_info, then
 * the data block. tx_send_block queues both frames. On receive, rx_get_block_available parses an
 * info frame into held_info_, then waits for the following data frame and puts it in held_data_;
 * rx_take_block hands both over and clears them. Any failure is recorded in failure_text_, which
 * stops further receiving until reset().
 */
#include "kesl_rpc/proto_framer.h"

#include <cstdio>
#include <new>
#include <string>

#include "core/log.h"

namespace {

// Tags every log line from this file with the proto framer module.
void notify(unsigned flags, const std::string& text) {
  library_code_notify(text.c_str(), flags, KESL_MOD_RPC_PROTO_FRAMER);
}

// A frame info of ordinary size is serialized on the stack; only a huge one
// (long service names or failure texts) needs the heap.
constexpr std::size_t stack_scratch_size = 1024;

}  // namespace

kesl_proto_framer::kesl_proto_framer() = default;
kesl_proto_framer::~kesl_proto_framer() = default;

int kesl_proto_framer::tx_send_block(const frame_info& info, const void* data, std::size_t size) {
  // Both frames must fit the line framer's limit. They are checked here so each is reported under
  // its own name.
  const std::size_t max = kesl_line_framer_basic::max_frame_size;
  if (data == nullptr) size = 0;
  if (size > max) {
    notify(KESL_SANITY, "Error in kesl_proto_framer::tx_send_block(), data frame size " + std::to_string(size) +
                            " is too large.");
    return 0;
  }
  const std::size_t info_size = info.ByteSizeLong();
  if (info_size > max) {
    notify(KESL_SANITY, "Error in kesl_proto_framer::tx_send_block(), proto frame size " +
                            std::to_string(info_size) + " is too large.");
    return 0;
  }

  // scratch points at the stack buffer unless the info is larger than 1024 bytes. A failed heap
  // allocation leaves it null, and that is reported like a serialize failure.
  unsigned char stack_scratch[stack_scratch_size];
  std::unique_ptr<unsigned char[]> heap_scratch;
  unsigned char* scratch = stack_scratch;
  if (info_size > stack_scratch_size) {
    heap_scratch.reset(new (std::nothrow) unsigned char[info_size]);
    scratch = heap_scratch.get();
  }
  if (scratch == nullptr || !info.SerializeToArray(scratch, static_cast<int>(info_size))) {
    notify(KESL_SANITY, "Error in kesl_proto_framer::tx_send_block(), proto serialize failed?");
    return 0;
  }

  // The info frame goes first, because the receiver pairs each info with the data frame that
  // follows it.
  if (!line_framer_.tx_store_data_block(scratch, info_size)) {
    // Nothing was queued, so the stream is still in step.
    notify(KESL_SANITY, "Error in kesl_proto_framer::tx_send_block() 0, can't store frame info to framer.");
    return 0;
  }
  if (!line_framer_.tx_store_data_block(data, size)) {
    // The frame info is already queued: the stream is out of step for good.
    failure_text_.append("can't store data to framer - ");
    failure_text_.append(line_framer_.get_failure_reason());
    notify(KESL_SANITY, std::string("Error in kesl_proto_framer::tx_send_block() 1, ") + failure_text_.c_str());
    return 0;
  }
  return 1;
}

// A line framer failure is copied here only while failure_text_ is empty, so the first reason is
// the one kept.
int kesl_proto_framer::rx_store_framed_bytes(const void* data, int size) {
  const int taken = line_framer_.rx_store_framed_bytes(data, size);
  const char* lower = line_framer_.get_failure_reason();
  if (lower != nullptr && failure_text_.length() == 0) {
    failure_text_.append(lower);
    notify(KESL_PERR, std::string("Error in kesl_proto_framer::rx_store_framed_bytes(), lower layer failed - ") +
                          failure_text_.c_str());
  }
  return taken;
}

// Replaces any earlier text; a null reason leaves only the prefix.
void kesl_proto_framer::set_failure(const char* prefix, const char* reason) {
  failure_text_.clear();
  failure_text_.append(prefix);
  if (reason != nullptr) failure_text_.append(reason);
}

// Keeps half a message between calls: once an info frame is parsed it stays in held_info_ while
// its data frame arrives, so a later call resumes at the data step.
int kesl_proto_framer::rx_get_block_available() {
  if (failure_text_.length() > 0) return 0;

  if (!held_info_) {
    if (!line_framer_.rx_get_data_block_available()) {
      if (line_framer_.get_failure_reason() != nullptr) {
        set_failure("block unframer failure 1 - ", line_framer_.get_failure_reason());
        notify(KESL_PERR,
               std::string("Error in kesl_proto_framer::rx_get_block_available() 1, ") + failure_text_.c_str());
      }
      return 0;
    }
    std::unique_ptr<unsigned char[]> block;
    std::size_t block_size = 0;
    if (!line_framer_.rx_get_data_block(&block, &block_size)) {
      set_failure("block read failure 1? - ", line_framer_.get_failure_reason());
      notify(KESL_PERR,
             std::string("Error in kesl_proto_framer::rx_get_block_available() 1, ") + failure_text_.c_str());
      return 0;
    }
    // Allocation failure and parse failure both fail the stream, since the info frame has already
    // been consumed.
    std::unique_ptr<frame_info> info(new (std::nothrow) frame_info);
    if (!info || !info->ParseFromArray(block.get(), static_cast<int>(block_size))) {
      set_failure("proto parse failed", nullptr);
      notify(KESL_PERR, std::string("Error in kesl_proto_framer::rx_get_block_available(), ") + failure_text_.c_str());
      return 0;
    }
    held_info_ = std::move(info);
  }

  // A complete pair is still held because rx_take_block has not taken it yet.
  if (held_data_) return 1;

  if (line_framer_.rx_get_data_block_available()) {
    if (line_framer_.rx_get_data_block(&held_data_, &held_size_)) return 1;
    set_failure("block read failure 2? - ", line_framer_.get_failure_reason());
  } else if (line_framer_.get_failure_reason() != nullptr) {
    set_failure("block unframer failure 2 - ", line_framer_.get_failure_reason());
  } else {
    return 0;  // the data frame has not fully arrived
  }
  notify(KESL_PERR, std::string("Error in kesl_proto_framer::rx_get_block_available() 2, ") + failure_text_.c_str());
  return 0;
}

// Parts whose out pointer is null are dropped. The held state is cleared in every case, so the
// next call starts at a new info frame.
int kesl_proto_framer::rx_take_block(std::unique_ptr<frame_info>* out_info,
                                     std::unique_ptr<unsigned char[]>* out_data, std::size_t* out_size) {
  if (!rx_get_block_available()) return 0;
  if (out_info != nullptr) *out_info = std::move(held_info_);
  if (out_data != nullptr) *out_data = std::move(held_data_);
  if (out_size != nullptr) *out_size = held_size_;
  held_info_.reset();
  held_data_.reset();
  held_size_ = 0;
  return 1;
}

// Returns this layer's text when it is set, otherwise the line framer's reason (null when there is
// none), and logs that second case as a hard failure.
const char* kesl_proto_framer::get_failure_reason() {
  if (failure_text_.length() > 0) return failure_text_.c_str();
  const char* lower = line_framer_.get_failure_reason();
  if (lower != nullptr) {
    notify(KESL_HARDFAIL,
           std::string("Error in kesl_proto_framer(), no failure reason set, but underlying framer failed with '") +
               lower + "'.");
  }
  return lower;
}

// Resets the line framer as well, so both layers start again at a frame boundary together.
void kesl_proto_framer::reset() {
  line_framer_.reset();
  held_info_.reset();
  held_data_.reset();
  held_size_ = 0;
  failure_text_.clear();
}
