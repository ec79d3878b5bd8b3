#pragma once
// The server's manifest arrives gzip-compressed (a zlib stream is taken as
// well). The reader inflates whatever bytes it is fed, splits the text into
// lines and parses each one as it completes, so the compressed data never has
// to be held whole.
//
// The manifest counts only when the compressed stream ended with its check
// and every line parsed; a last line without a line feed is parsed at the
// end. A carriage return before a line feed is dropped, and the inflated text
// is capped, so a small hostile download cannot fill the memory.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "updater/file_manifest.h"

class kesl_remote_manifest_reader {
 public:
  static constexpr int64_t max_inflated_bytes = int64_t{64} << 20;
  static constexpr std::size_t max_line_length = 5999;  // longer lines are cut
  static constexpr std::size_t output_block = 64 * 1024;

  kesl_remote_manifest_reader();
  ~kesl_remote_manifest_reader();
  kesl_remote_manifest_reader(const kesl_remote_manifest_reader&) = delete;
  kesl_remote_manifest_reader& operator=(const kesl_remote_manifest_reader&) = delete;

  bool ready() const { return ready_; }
  // Inflates and parses one received block; false once the data is refused.
  bool feed(const char* data, std::size_t length);
  // The data is complete: true when the stream ended properly and the last
  // line parsed.
  bool finish();

  const std::vector<mzu_file_manifest_entry>& records() const { return records_; }
  bool failed() const { return failed_; }

 private:
  bool take_text(const char* text, std::size_t length);
  bool end_line();
  void fail();

  z_stream stream_{};
  bool ready_ = false;
  bool failed_ = false;
  bool stream_ended_ = false;
  int64_t inflated_ = 0;
  std::string line_;
  std::vector<char> output_;
  std::vector<mzu_file_manifest_entry> records_;
};

struct kesl_fetch_options {
  int port = 80;
  int idle_limit_ms = 60000;
  int read_timeout_ms = 5000;
  // When set, a transfer gives up soon after it turns true.
  const std::atomic<bool>* cancel = nullptr;
};

// Fetches and parses the manifest at `path` on `host`. Returns the number of
// records (placed in *records), or -1 when the download or the data failed.
int http_fetch_remote_manifest_data(const char* host, const char* path, const kesl_fetch_options& options,
                                    std::vector<mzu_file_manifest_entry>* records);
