// The server's manifest: inflated from gzip or zlib data in any split, lines
// parsed as they complete, and refused unless the stream ended properly and
// every line parsed; then the same through a real download.

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>
#include <vector>

#include "support/log_capture.h"
#include "updater/remote_manifest.h"
#include "updater/routed_http_server.h"

namespace {

// A 32-character lower-case hex value used as the hash field of every well-formed line; the
// refusal cases set it against a 16-character upper-case one.
const std::string hash = "0123456789abcdef0123456789abcdef";

// Produces the zlib format (header plus Adler-32 trailer), not gzip, so the reader is shown to
// accept both wrappers. compressBound gives a worst-case size, so the buffer always fits, and
// compress sets size to the real length before the resize.
std::string zlib_text(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// fed turns false at the first refused piece, finished is true only when every piece was taken and
// finish() agreed, and records is copied even after a failure so the tests can check it stays
// empty.
struct read_result {
  bool fed = false;
  bool finished = false;
  std::vector<mzu_file_manifest_entry> records;
};

// Feeds data in slices of `piece` bytes, the last one shorter: 10 bytes in pieces of 4 go in as 4,
// 4 and 2. Empty data never enters the loop, so fed stays true and finish() alone decides, as in
// the "nothing at all" case.
read_result read_in_pieces(const std::string& data, std::size_t piece) {
  kesl_remote_manifest_reader reader;
  read_result result;
  result.fed = true;
  for (std::size_t at = 0; at < data.size() && result.fed; at += piece) {
    result.fed = reader.feed(data.data() + at, std::min(piece, data.size() - at));
  }
  // The && keeps finish() from being called on a reader that already refused a piece.
  result.finished = result.fed && reader.finish();
  result.records = reader.records();
  return result;
}

TEST(RemoteManifestReader, AcceptsGzipAndZlibInAnySplit) {
  // A comment line, CRLF and bare LF endings, an empty line, a name with spaces and an
  // unterminated last line still give exactly three records, so only lines holding a record count.
  const std::string text = "# pack\r\n" + hash + " 10 bells/big bell.ogg\r\n\n" + hash + " 20 b.ogg\n" + hash +
                           " 30 last line.ogg";  // no line feed at the end
  // The two-member form splits the text at byte 20, inside the first hash (the comment line is 8
  // bytes), so the reader must carry a half line across the end of one gzip member into the next.
  const struct {
    const char* label;
    std::string data;
  } forms[] = {{"gzip", gzip_text(text)},
               {"zlib", zlib_text(text)},
               {"two gzip members", gzip_text(text.substr(0, 20)) + gzip_text(text.substr(20))}};
  for (const auto& form : forms) {
    // Pieces of 1 byte split every header and every line, 3 splits at odd places, and 4096 hands
    // over each short stream in one call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(form.label) + " in pieces of " + std::to_string(piece));
      const read_result result = read_in_pieces(form.data, piece);
      ASSERT_TRUE(result.finished);
      ASSERT_EQ(result.records.size(), 3u);
      // The slash and the inner space stay part of the name.
      EXPECT_EQ(result.records[0].name, "bells/big bell.ogg");  // the carriage return is gone
      EXPECT_EQ(result.records[1].size, 20);
      EXPECT_EQ(result.records[2].name, "last line.ogg");
    }
  }
}

TEST(RemoteManifestReader, ManyLinesFillingTheOutputBlockManyTimesOver) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += hash + " " + std::to_string(i) + " sounds/file" + std::to_string(i) + ".ogg\n";
  // More than 20 output blocks of text forces the inflater to fill and drain its output many times
  // during one feed, with lines crossing block edges.
  ASSERT_GT(text.size(), 20 * kesl_remote_manifest_reader::output_block);
  const read_result result = read_in_pieces(gzip_text(text), 1 << 20);
  ASSERT_TRUE(result.finished);
  ASSERT_EQ(result.records.size(), 40000u);
  // The final record shows that no line was lost or reordered across blocks.
  EXPECT_EQ(result.records.back().name, "sounds/file39999.ogg");
}

TEST(RemoteManifestReader, RefusesBrokenOrHostileData) {
  const std::string good = hash + " 10 a.ogg\n";
  const std::string whole = gzip_text(good);
  // Each case must end with finished false and no records, even where a good line was already
  // parsed: dropping the last 4 bytes removes the end of the gzip trailer, and trailing garbage
  // after a complete stream is refused too.
  const struct {
    const char* label;
    std::string data;
  } cases[] = {
      {"truncated gzip", whole.substr(0, whole.size() - 4)},
      {"gzip cut in its data", whole.substr(0, whole.size() / 2)},
      {"not compressed", good},
      {"upper-case hash", gzip_text("ABCDEF0123456789 10 a.ogg\n")},
      {"bad unterminated last line", gzip_text(good + hash + " 1x a.ogg")},
      {"good stream followed by garbage", whole + "garbage!"},
      {"nothing at all", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log_capture log(1);
    // Pieces of 5 bytes mean some cases fail in feed() and others only at finish(); the checks
    // hold either way.
    const read_result result = read_in_pieces(c.data, 5);
    EXPECT_FALSE(result.finished);
    EXPECT_TRUE(result.records.empty());
  }
}

TEST(RemoteManifestReader, CapsTheInflatedText) {
  // Comment lines cost nothing to keep, so only the cap can stop this.
  std::string line = "#" + std::string(999, 'x') + "\n";
  std::string text;
  text.reserve(kesl_remote_manifest_reader::max_inflated_bytes + 2 * line.size());
  while (static_cast<int64_t>(text.size()) <= kesl_remote_manifest_reader::max_inflated_bytes) text += line;
  const std::string bomb = gzip_text(text);
  // The compressed form stays under 1 MiB, so the refusal comes from the inflated size, not from
  // the bytes received.
  ASSERT_LT(bomb.size(), 1u << 20);
  log_capture log(1);
  const read_result result = read_in_pieces(bomb, 65536);
  // The cap is hit while feeding, so fed is false and finish() is never reached.
  EXPECT_FALSE(result.fed);
  EXPECT_TRUE(log.contains("manifest too large"));
}

TEST(RemoteManifestFetch, DownloadsAndParsesOrFailsAsAWhole) {
  const std::string text = hash + " 10 a.ogg\n" + hash + " 20 b c.ogg";  // unterminated last line
  const struct {
    const char* label;
    std::string answer;  // empty: none, a 404
    // The number of records expected, or -1 for a failed fetch.
    int expected;
  } cases[] = {
      {"length-framed", http_ok(gzip_text(text)), 2},
      {"chunked", http_ok_chunked(gzip_text(text)), 2},
      {"ended by close", "HTTP/1.0 200 OK\r\n\r\n" + gzip_text(text), 2},
      {"bad unterminated last line, chunked", http_ok_chunked(gzip_text(hash + " 10 a.ogg\n" + hash + " x b.ogg")),
       -1},
      {"truncated gzip", http_ok(gzip_text(text).substr(0, 20)), -1},
      {"404", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    routed_http_server server;
    ASSERT_TRUE(server.ok());
    if (!c.answer.empty()) server.answer("/soundpack/m.txt.gz", c.answer);
    kesl_fetch_options options;
    options.port = server.port();
    // The stale entry shows the output is replaced: cleared on any failure, and holding exactly
    // the new records on success.
    std::vector<mzu_file_manifest_entry> records{{"stale", hash, 1}};
    log_capture log(1);
    EXPECT_EQ(http_fetch_remote_manifest_data("127.0.0.1", "/soundpack/m.txt.gz", options, &records), c.expected);
    EXPECT_EQ(records.size(), c.expected < 0 ? 0u : static_cast<std::size_t>(c.expected));
    // Each case makes exactly one request to the manifest path, with no retry after a failure.
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/soundpack/m.txt.gz"});
  }
}

}  // namespace
