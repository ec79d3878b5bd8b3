#pragma once
// Thin wrappers over the Ogg Vorbis file reader: a whole file decoded into a
// shared buffer under a size limit (sound effects), and a file streamed as
// interleaved stereo 16-bit samples with mono doubled (music). No resampling.
// Only regular files are opened, so a FIFO never blocks the caller.

#include <cstdint>
#include <memory>

#include <vorbis/vorbisfile.h>

class kesl_audio_buffer;
class string_buffer;

class kesl_oggdec_buffer {
 public:
  enum result { ok = 0, cannot_open = 1, bad_format = 2, too_large = 3 };

  kesl_oggdec_buffer() = default;
  ~kesl_oggdec_buffer();
  kesl_oggdec_buffer(const kesl_oggdec_buffer&) = delete;
  kesl_oggdec_buffer& operator=(const kesl_oggdec_buffer&) = delete;

  // 0 success; 1 cannot open; 2 not Ogg Vorbis, no stream information or a
  // bitstream error; 3 larger than `max_bytes` of decoded samples, or a limit
  // below 1024.
  int decode_from_file(const char* path, int64_t max_bytes);
  // The buffer of the last successful decode (this object holds one reference), or null.
  kesl_audio_buffer* buffer() const { return buffer_; }

 private:
  kesl_audio_buffer* buffer_ = nullptr;
};

class kesl_oggdec_stream {
 public:
  kesl_oggdec_stream() = default;
  ~kesl_oggdec_stream();
  kesl_oggdec_stream(const kesl_oggdec_stream&) = delete;
  kesl_oggdec_stream& operator=(const kesl_oggdec_stream&) = delete;

  // Opens the file (closing any open one); on failure appends why to `reason`.
  bool open(const char* path, string_buffer& reason);
  // Up to `count` 16-bit values of interleaved stereo; 0 at the end, which
  // closes the file.
  int read(int16_t* buffer, int count);

  int64_t total() const { return total_; }
  int64_t decoded() const { return decoded_; }
  long rate() const { return rate_; }
  int channels() const { return channels_; }
  bool is_open() const { return open_; }
  bool at_end() const { return end_of_file_; }

 private:
  void close_reader();

  std::unique_ptr<OggVorbis_File> reader_;
  bool reader_holds_file_ = false;
  int64_t total_ = 0;
  int64_t decoded_ = 0;
  long rate_ = 0;
  int channels_ = 2;
  bool open_ = false;
  bool end_of_file_ = false;
};

// Both return the number of 16-bit values written.
int kesl_oggdec_to_stereo_buffer(OggVorbis_File* reader, int16_t* buffer, int count);
int kesl_oggdec_direct_write(OggVorbis_File* reader, int16_t* buffer, int count);
