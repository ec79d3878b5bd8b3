/*
 * Streams a compressed manifest download into parsed records. feed inflates each received block
 * into a fixed buffer, take_text splits the text at line feeds, and end_line parses each finished
 * line into records_. finish then requires that the compressed stream really ended and parses a
 * last line that had no line feed. Any failure sets failed_ and empties records_, after which feed
 * and finish both refuse. http_fetch_remote_manifest_data connects one reader to a downloader as
 * its data callback and copies the records out only when the download and finish both succeed.
 */
#include "updater/remote_manifest.h"

#include "core/log.h"
#include "updater/http_downloader.h"

namespace {

constexpr int automatic_header_window_bits = 47;  // 15, gzip or zlib header detected

}  // namespace

// The block buffer is allocated once at its full size and reused by every inflate round. A failed
// inflateInit2 leaves the reader failed and not ready, so the destructor skips inflateEnd.
kesl_remote_manifest_reader::kesl_remote_manifest_reader() : output_(output_block) {
  ready_ = inflateInit2(&stream_, automatic_header_window_bits) == Z_OK;
  failed_ = !ready_;
}

kesl_remote_manifest_reader::~kesl_remote_manifest_reader() {
  if (ready_) inflateEnd(&stream_);
}

void kesl_remote_manifest_reader::fail() {
  failed_ = true;
  records_.clear();
}

bool kesl_remote_manifest_reader::feed(const char* data, std::size_t length) {
  if (failed_) return false;
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream_.avail_in = static_cast<uInt>(length);
  while (stream_.avail_in > 0) {
    if (stream_ended_) {
      // Another gzip member follows; a whole new stream must end again.
      if (inflateReset(&stream_) != Z_OK) {
        fail();
        return false;
      }
      stream_ended_ = false;
    }
    // Inflate until this block is used up; a full output buffer just means
    // another round, and an empty one with input left means it all went in.
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
      stream_.avail_out = static_cast<uInt>(output_.size());
      const int result = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = output_.size() - stream_.avail_out;
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        library_code_notify(
            "Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?",
            KESL_SOFTFAIL, KESL_MOD_UPDATER);
        fail();
        return false;
      }
      if (produced > 0 && !take_text(output_.data(), produced)) return false;
      if (result == Z_STREAM_END) {
        stream_ended_ = true;
        break;
      }
      // Z_BUF_ERROR means inflate could make no progress, so the rest must arrive in a later feed
      // call.
      if (result == Z_BUF_ERROR || (stream_.avail_out > 0 && stream_.avail_in == 0)) break;
    }
    // Leaving the inner loop without a stream end means this block's input was all taken in.
    if (!stream_ended_) break;
  }
  return true;
}

bool kesl_remote_manifest_reader::take_text(const char* text, std::size_t length) {
  // The cap counts inflated bytes across all members and all calls, so the 64 MiB limit applies to
  // the whole manifest, not to each block.
  inflated_ += static_cast<int64_t>(length);
  if (inflated_ > max_inflated_bytes) {
    library_code_notify("Error in http_fetch_remote_manifest_data::download_data_callback(), manifest too large.",
                        KESL_SOFTFAIL, KESL_MOD_UPDATER);
    fail();
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      if (!end_line()) return false;
    } else if (line_.size() < max_line_length) {
      line_.push_back(text[i]);
    }
  }
  return true;
}

bool kesl_remote_manifest_reader::end_line() {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  mzu_file_manifest_entry entry;
  const int parsed = mzu_parse_manifest_line(line_.data(), line_.size(), kesl_manifest_source_remote, &entry);
  line_.clear();
  // A negative parser result rejects the whole manifest; a zero result adds no record.
  if (parsed < 0) {
    fail();
    return false;
  }
  if (parsed > 0) records_.push_back(std::move(entry));
  return true;
}

bool kesl_remote_manifest_reader::finish() {
  if (failed_) return false;
  // An empty download, or one cut off mid-stream, never reaches Z_STREAM_END and fails here.
  if (!stream_ended_) {
    library_code_notify("Error in http_fetch_remote_manifest_data(), compressed data ended early.", KESL_SOFTFAIL,
                        KESL_MOD_UPDATER);
    fail();
    return false;
  }
  if (!line_.empty() && !end_line()) return false;
  return true;
}

int http_fetch_remote_manifest_data(const char* host, const char* path, const kesl_fetch_options& options,
                                    std::vector<mzu_file_manifest_entry>* records) {
  // Cleared first so that every failure path leaves the caller with no records.
  records->clear();
  kesl_remote_manifest_reader reader;
  if (!reader.ready()) return -1;
  kesl_http_downloader downloader;
  downloader.idle_limit_ms = options.idle_limit_ms;
  downloader.read_timeout_ms = options.read_timeout_ms;
  downloader.cancel = options.cancel;
  if (!downloader.set_connection(host, options.port, false)) return -1;
  downloader.set_user_pointer(&reader);
  downloader.set_data_callback([](void* user, const char* data, int length) {
    return static_cast<kesl_remote_manifest_reader*>(user)->feed(data, static_cast<std::size_t>(length));
  });
  if (!downloader.download(host, path) || !reader.finish()) return -1;
  *records = reader.records();
  return static_cast<int>(records->size());
}
