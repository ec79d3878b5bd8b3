/*
 * Compresses a whole buffer into one gzip member with a single zlib deflate call, giving empty
 * text when zlib fails.
 */
#include "updater/gzip_text.h"

#include <zlib.h>

namespace {

constexpr int gzip_window_bits = 15 + 16;  // a gzip header and trailer around the deflate data

}  // namespace

std::string kesl_gzip_bytes(const void* data, std::size_t size, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, gzip_window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
  // The buffer gets deflateBound plus slack so one Z_FINISH call can finish; any other outcome
  // yields an empty string.
  std::string out(deflateBound(&stream, size) + 64, '\0');
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  out.resize(done ? stream.total_out : 0);
  deflateEnd(&stream);
  return out;
}
