/*
 * Tests Ogg decoding in two forms: a whole-file decoder that fills one shared audio buffer under a
 * byte limit, and a stream that hands out interleaved 16-bit values through read. Test files are
 * encoded once per suite into a temporary folder. They include a text file with an .ogg name and a
 * FIFO, and each test opens them fresh. Refusals are checked by result code (1 cannot open, 2 not
 * Ogg, 3 size limit) and by the message captured from the log.
 */
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/oggdec.h"
#include "audio_test_support.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

namespace {

// The files are made once for the whole suite: encoding is the slow part.
class oggdec_test : public ::testing::Test {
 protected:
  // Each file has a fixed duration, rate and channel count. The FIFO has no writer, so any open
  // that waited for one would block the suite.
  static void SetUpTestSuite() {
    files_ = new temp_folder;
    ASSERT_TRUE(make_ogg(file("stereo3.ogg"), 3.0));
    ASSERT_TRUE(make_ogg(file("stereo10_1.ogg"), 10.1));
    ASSERT_TRUE(make_ogg(file("mono.ogg"), 0.5, 44100, 1));
    ASSERT_TRUE(make_ogg(file("six.ogg"), 0.2, 44100, 6));
    write_bytes(file("text.ogg"), "This is not a sound at all, only some text with an .ogg name.\n");
    ASSERT_EQ(::mkfifo(file("fifo.ogg").c_str(), 0600), 0);
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }
  // Joins a name onto the suite folder. It is valid only between SetUpTestSuite and
  // TearDownTestSuite, since files_ is null outside them.
  static std::string file(const std::string& name) { return *files_ / name; }

  // Reads the whole stream in `chunk`-value reads.
  static std::vector<int16_t> read_all(kesl_oggdec_stream& stream, int chunk) {
    std::vector<int16_t> all;
    std::vector<int16_t> part(chunk);
    // The cap of 100000 reads keeps a stream that never reports its end from hanging the test. A
    // read of 0 marks the end.
    for (int reads = 0; reads < 100000; ++reads) {
      const int got = stream.read(part.data(), chunk);
      if (got == 0) break;
      all.insert(all.end(), part.begin(), part.begin() + got);
    }
    return all;
  }

  static temp_folder* files_;
};
temp_folder* oggdec_test::files_ = nullptr;

}  // namespace

TEST_F(oggdec_test, whole_file_decodes_into_a_shared_buffer_within_the_limit) {
  kesl_oggdec_buffer decoder;
  // 3.0 s at 44100 Hz stereo gives 132300 frames and 264600 values. The limit 1764000 is ten
  // seconds of 16-bit stereo in bytes (44100 × 2 × 2 × 10).
  ASSERT_EQ(decoder.decode_from_file(file("stereo3.ogg").c_str(), 1764000), 0);
  kesl_audio_buffer* buffer = decoder.buffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->sample_count(), 264600);
  EXPECT_EQ(buffer->frames(), 132300);
  EXPECT_EQ(buffer->channels(), 2);
  EXPECT_EQ(buffer->sample_rate(), 44100);
  // The decoder holds the only reference to its buffer.
  EXPECT_EQ(buffer->references(), 1);
  int16_t loudest = 0;
  for (int i = 0; i < buffer->sample_count(); ++i) loudest = std::max(loudest, buffer->samples()[i]);
  EXPECT_GT(loudest, 10000) << "a half-scale tone";

  // 0.5 s of mono at 44100 Hz gives 22050 frames.
  ASSERT_EQ(decoder.decode_from_file(file("mono.ogg").c_str(), 1764000), 0) << "a second decode replaces the first";
  EXPECT_EQ(decoder.buffer()->channels(), 1);
  EXPECT_EQ(decoder.buffer()->frames(), 22050);
}

TEST_F(oggdec_test, refusals_name_their_reason_and_result) {
  struct row {
    std::string path;
    int64_t limit;
    int result;
    const char* message;
  };
  // 10.1 s of stereo is estimated at 1781640 bytes (445410 frames × 4), just over the limit. A
  // limit below 1024 is refused before decoding. A FIFO and the folder itself fail to open, with
  // the same code as a missing file.
  const row rows[] = {
      {file("stereo10_1.ogg"), 1764000, 3,
       "oggdec.perr Warning in kesl_oggdec_buffer::decode_from_file() - file is too large for constraint, "
       "estimated size 1781640."},
      {file("stereo3.ogg"), 1023, 3, "kesl_oggdec_buffer::decode_from_file() - max size smaller than 1024 bytes."},
      {file("missing.ogg"), 1764000, 1, "Warning in kesl_oggdec_buffer::decode_from_file() - unable to open file '"},
      {file("fifo.ogg"), 1764000, 1, "unable to open file '"},
      {*files_ / "", 1764000, 1, "unable to open file '"},
      {file("text.ogg"), 1764000, 2, "Warning in kesl_oggdec_buffer::decode_from_file() - not an Ogg bitstream?"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    // Each row gets its own capture and a fresh decoder, so a null buffer() shows that a refusal
    // leaves nothing behind.
    log_capture log(1);
    kesl_oggdec_buffer decoder;
    EXPECT_EQ(decoder.decode_from_file(r.path.c_str(), r.limit), r.result);
    EXPECT_EQ(decoder.buffer(), nullptr);
    EXPECT_TRUE(log.contains(r.message)) << log.text();
  }
}

TEST_F(oggdec_test, failed_decodes_and_opens_leave_no_descriptor_open) {
  log_capture quiet(0);
  // Comparing descriptor counts before and after 100 rounds shows that every refused decode,
  // refused stream open and ended read closes its file. The time bound shows that the FIFO open
  // never blocked waiting for a writer.
  const int before = open_descriptor_count();
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    kesl_oggdec_buffer decoder;
    EXPECT_EQ(decoder.decode_from_file(file("stereo10_1.ogg").c_str(), 1764000), 3);
    EXPECT_EQ(decoder.decode_from_file(file("text.ogg").c_str(), 1764000), 2);
    EXPECT_EQ(decoder.decode_from_file(file("fifo.ogg").c_str(), 1764000), 1);
    kesl_oggdec_stream stream;
    string_buffer reason;
    EXPECT_FALSE(stream.open(file("text.ogg").c_str(), reason));
    // The six-channel file opens, but its first read returns 0, which ends and closes the stream.
    EXPECT_TRUE(stream.open(file("six.ogg").c_str(), reason));
    int16_t values[64];
    EXPECT_EQ(stream.read(values, 64), 0);
  }
  EXPECT_EQ(open_descriptor_count(), before);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20)) << "nothing waited on the FIFO";
}

TEST_F(oggdec_test, stream_delivers_interleaved_stereo_and_closes_at_the_end) {
  kesl_oggdec_stream stream;
  string_buffer reason;
  // Before any open, read returns 0 even with a null destination.
  EXPECT_EQ(stream.read(nullptr, 100), 0) << "nothing open yet";
  ASSERT_TRUE(stream.open(file("stereo3.ogg").c_str(), reason)) << reason.c_str();
  EXPECT_EQ(stream.total(), 264600);
  EXPECT_EQ(stream.rate(), 44100);
  EXPECT_EQ(stream.channels(), 2);
  std::vector<int16_t> all = read_all(stream, 1000);
  EXPECT_EQ(all.size(), 264600u);
  EXPECT_EQ(stream.decoded(), 264600);
  // Reaching the end closes the stream by itself.
  EXPECT_TRUE(stream.at_end());
  EXPECT_FALSE(stream.is_open());
}

TEST_F(oggdec_test, mono_is_streamed_as_pairs_of_equal_values) {
  kesl_oggdec_stream stream;
  string_buffer reason;
  ASSERT_TRUE(stream.open(file("mono.ogg").c_str(), reason)) << reason.c_str();
  EXPECT_EQ(stream.channels(), 1);
  // Mono comes back doubled into left/right pairs, so 22050 frames give 44100 values. With room
  // for 3001, each read fills an even count.
  std::vector<int16_t> all = read_all(stream, 3001);  // odd: the last value of each read stays unused
  ASSERT_EQ(all.size(), 44100u);
  bool all_pairs = true;
  for (std::size_t i = 0; i < all.size(); i += 2) all_pairs = all_pairs && all[i] == all[i + 1];
  EXPECT_TRUE(all_pairs);
  EXPECT_NE(*std::max_element(all.begin(), all.end()), 0);
}

TEST_F(oggdec_test, stream_refusals) {
  log_capture log(1);
  kesl_oggdec_stream stream;
  string_buffer reason;
  EXPECT_FALSE(stream.open(file("missing.ogg").c_str(), reason));
  EXPECT_STREQ(reason.c_str(), "unable to open file");
  reason.clear();
  EXPECT_FALSE(stream.open(file("text.ogg").c_str(), reason));
  EXPECT_STREQ(reason.c_str(), "file does not appear to contain an ogg bitstream");
  EXPECT_FALSE(stream.is_open());

  ASSERT_TRUE(stream.open(file("six.ogg").c_str(), reason));
  int16_t values[64];
  // One value is less than a stereo frame of two, so the read refuses, logs an error and ends the
  // stream.
  EXPECT_EQ(stream.read(values, 1), 0) << "room for less than one frame";
  EXPECT_TRUE(log.contains("Error in kesl_oggdec_to_mono_buffer(), need buffer size of at least 2 for stereo data."));
  EXPECT_TRUE(stream.at_end());

  // The same stream object may be opened again after it has ended.
  ASSERT_TRUE(stream.open(file("six.ogg").c_str(), reason));
  EXPECT_EQ(stream.read(values, 64), 0);
  EXPECT_TRUE(log.contains("Error in kesl_oggdec_to_stereo_buffer(), bad channel count 6."));
  EXPECT_TRUE(stream.at_end());
  EXPECT_FALSE(stream.is_open());
}
