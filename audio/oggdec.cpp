/*
 * Decodes Ogg Vorbis through the vorbisfile reader, opening only regular files, each through a
 * descriptor wrapped in a buffered stream. The buffer path checks the stated length against a byte
 * limit, decodes everything into one allocation and hands it to a new shared audio buffer. The
 * stream path keeps one reader allocation across opens and closes the file when a read returns
 * nothing. Its reads go through the stereo helper, which passes two-channel data straight through
 * and writes each mono sample twice. Problems are reported through the library notify hook with
 * this module's tag.
 */
#include "audio/oggdec.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/audio_buffer.h"
#include "core/log.h"
#include "core/relative_name.h"
#include "core/string_buffer.h"

namespace {

constexpr int read_bytes = 4096;
constexpr int mono_read_samples = 1024;

// Little-endian, 16-bit, signed.
long read_pcm(OggVorbis_File* reader, char* out, int bytes) {
  int bitstream = 0;
  // The logical stream index written to bitstream is not used.
  return ov_read(reader, out, bytes, 0, 2, 1, &bitstream);
}

// A regular file opened for buffered binary reading, or null.
FILE* open_regular_for_reading(const char* path) {
  const int fd = kesl_open_regular_file(path);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "rb");
  // fdopen failed, so the descriptor is still ours and is closed here; on success the FILE owns
  // it.
  if (!file) ::close(fd);
  return file;
}

void oggdec_notify(unsigned flags, const char* text) { library_code_notify(text, flags, KESL_MOD_OGGDEC); }

}  // namespace

kesl_oggdec_buffer::~kesl_oggdec_buffer() {
  if (buffer_) buffer_->release();
}

int kesl_oggdec_buffer::decode_from_file(const char* path, int64_t max_bytes) {
  if (max_bytes < 1024) {
    oggdec_notify(KESL_SOFTFAIL, "kesl_oggdec_buffer::decode_from_file() - max size smaller than 1024 bytes.");
    return too_large;
  }
  // The sample count of a buffer is 32-bit.
  max_bytes = std::min<int64_t>(max_bytes, int64_t{INT32_MAX} * 2);
  FILE* file = open_regular_for_reading(path);
  if (!file) {
    library_code_notifyf(KESL_PERR, KESL_MOD_OGGDEC,
                         "Warning in kesl_oggdec_buffer::decode_from_file() - unable to open file '%s'.",
                         path ? path : "(null)");
    return cannot_open;
  }
  OggVorbis_File reader;
  if (ov_open_callbacks(file, &reader, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_buffer::decode_from_file() - not an Ogg bitstream?");
    // After a failed open the reader has not taken the file, so it is closed here and ov_clear is
    // not called.
    std::fclose(file);
    return bad_format;
  }
  // From here on the reader owns the file: every return goes through ov_clear.
  struct reader_guard {
    OggVorbis_File* reader;
    ~reader_guard() { ov_clear(reader); }
  } guard{&reader};

  vorbis_info* info = ov_info(&reader, -1);
  if (!info || info->channels <= 0) {
    oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_buffer::decode_from_file() - unable to fetch vfile info.");
    return bad_format;
  }
  const ogg_int64_t frames = ov_pcm_total(&reader, -1);
  if (frames < 0) {
    // No length: refused rather than taken as a huge unsigned size.
    oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_buffer::decode_from_file() - unable to fetch vfile info.");
    return bad_format;
  }
  // Checked against the limit before multiplying out fully, so it cannot overflow.
  const int64_t per_frame = static_cast<int64_t>(info->channels) * 2;
  // Example: ten seconds of 44.1 kHz stereo is 441000 frames of 4 bytes. With a 1764000-byte
  // limit, 441000 is not above 1764000 / 4, so the file is accepted, while one more frame is
  // refused.
  if (frames > max_bytes / per_frame) {
    const long double estimate = static_cast<long double>(frames) * per_frame;
    library_code_notifyf(KESL_PERR, KESL_MOD_OGGDEC,
                         "Warning in kesl_oggdec_buffer::decode_from_file() - file is too large for constraint, "
                         "estimated size %lld.",
                         estimate > 9.2e18L ? static_cast<long long>(INT64_MAX) : static_cast<long long>(estimate));
    return too_large;
  }
  const int64_t expected = frames * per_frame;
  // One spare element keeps the allocation non-empty for a zero-length file. With nothrow, a
  // failed allocation becomes a too_large result rather than an exception.
  std::unique_ptr<int16_t[]> samples(new (std::nothrow) int16_t[expected / 2 + 1]);
  if (!samples) {
    library_code_notifyf(KESL_PERR, KESL_MOD_OGGDEC,
                         "Warning in kesl_oggdec_buffer::decode_from_file() - file is too large for constraint, "
                         "estimated size %lld.",
                         static_cast<long long>(expected));
    return too_large;
  }
  char* out = reinterpret_cast<char*>(samples.get());
  int64_t total = 0;
  char chunk[read_bytes];
  while (total < expected) {
    long got = read_pcm(&reader, chunk, read_bytes);
    // Zero bytes means the end of the stream. A file shorter than stated leaves total below
    // expected, which is only warned about after the loop.
    if (got == 0) break;
    if (got < 0) {
      oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_buffer::decode_from_file() - error in ogg bitstream.");
      return bad_format;
    }
    if (total + got > expected) {
      library_code_notifyf(KESL_PWARN, KESL_MOD_OGGDEC,
                           "Warning in kesl_oggdec_buffer::decode_from_file() - read data past end of buffer?  Got "
                           "%lld, expected %lld.",
                           static_cast<long long>(total + got), static_cast<long long>(expected));
      // Data beyond the stated length is cut off so that the copy stays inside the allocation.
      got = static_cast<long>(expected - total);
    }
    std::memcpy(out + total, chunk, static_cast<std::size_t>(got));
    total += got;
  }
  if (total != expected)
    library_code_notifyf(KESL_PWARN, KESL_MOD_OGGDEC,
                         "Warning in kesl_oggdec_buffer::decode_from_file() - done reading, total size %lld, expected "
                         "%lld.",
                         static_cast<long long>(total), static_cast<long long>(expected));
  if (buffer_) buffer_->release();
  // The sample count is total bytes over two, which fits in int32 because of the clamp at the top.
  // The samples move into the new buffer, and the reference to any earlier buffer is dropped
  // first.
  buffer_ = new kesl_audio_buffer(static_cast<int32_t>(info->rate), info->channels, static_cast<int32_t>(total / 2),
                                  std::move(samples));
  return ok;
}

kesl_oggdec_stream::~kesl_oggdec_stream() { close_reader(); }

void kesl_oggdec_stream::close_reader() {
  // A reader is cleared only if it took a file; the reader allocation itself is kept for the next
  // open.
  if (reader_ && reader_holds_file_) ov_clear(reader_.get());
  reader_holds_file_ = false;
}

bool kesl_oggdec_stream::open(const char* path, string_buffer& reason) {
  open_ = false;
  end_of_file_ = false;
  FILE* file = open_regular_for_reading(path);
  if (!file) {
    reason.append("unable to open file");
    // Any earlier file is closed on failure too, so a failed open leaves nothing open.
    close_reader();
    return false;
  }
  close_reader();
  if (!reader_) reader_ = std::make_unique<OggVorbis_File>();
  if (ov_open_callbacks(file, reader_.get(), nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    reason.append("file does not appear to contain an ogg bitstream");
    std::fclose(file);
    // reader_holds_file_ is still false here, so a later close_reader will not clear a reader that
    // never opened.
    return false;
  }
  reader_holds_file_ = true;
  vorbis_info* info = ov_info(reader_.get(), -1);
  const ogg_int64_t frames = ov_pcm_total(reader_.get(), -1);
  if (!info || frames < 0) {
    reason.append("unable to fetch vfile info from file");
    close_reader();  // the file is released at once, not at the next open
    return false;
  }
  // Counted in 16-bit values of the file's own channel layout.
  total_ = frames * info->channels;
  decoded_ = 0;
  rate_ = info->rate;
  channels_ = info->channels;
  open_ = true;
  end_of_file_ = false;
  return true;
}

int kesl_oggdec_stream::read(int16_t* buffer, int count) {
  if (!open_) return 0;
  const int got = kesl_oggdec_to_stereo_buffer(reader_.get(), buffer, count);
  // Zero comes both at the end of the stream and on an error. Either way the file is closed at
  // once, and at_end reports it.
  if (got == 0) {
    close_reader();
    open_ = false;
    end_of_file_ = true;
  }
  decoded_ += got;
  return got;
}

int kesl_oggdec_to_stereo_buffer(OggVorbis_File* reader, int16_t* buffer, int count) {
  // Fewer than two values cannot hold one stereo frame.
  if (count <= 1) {
    library_code_notify("Error in kesl_oggdec_to_mono_buffer(), need buffer size of at least 2 for stereo data.",
                        KESL_SANITY, KESL_MOD_OGGDEC);
    return 0;
  }
  vorbis_info* info = reader ? ov_info(reader, -1) : nullptr;
  if (!info) {
    oggdec_notify(KESL_PERR, "kesl_oggdec_to_mono_buffer() - unable to fetch vfile info from decoder");
    return 0;
  }
  if (info->channels == 2) return kesl_oggdec_direct_write(reader, buffer, count);
  if (info->channels != 1) {
    library_code_notifyf(KESL_PERR, KESL_MOD_OGGDEC, "Error in kesl_oggdec_to_stereo_buffer(), bad channel count %d.",
                         info->channels);
    return 0;
  }
  int written = 0;
  int16_t mono[mono_read_samples];
  // Loops while there is room for a pair, so with an odd count the last slot is left unwritten.
  // Example: count 10 asks for 5 mono samples (10 bytes) and writes up to 10 values.
  while (count - written >= 2) {
    const int want = std::min((count - written) / 2, mono_read_samples);
    const long got = read_pcm(reader, reinterpret_cast<char*>(mono), want * 2);
    if (got == 0) break;
    if (got < 0) {
      oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_mono_to_stereo() - error in ogg bitstream.");
      // A bitstream error ends the read, returning the values decoded so far.
      break;
    }
    for (long i = 0; i < got / 2; ++i) {
      buffer[written++] = mono[i];
      buffer[written++] = mono[i];
    }
  }
  return written;
}

int kesl_oggdec_direct_write(OggVorbis_File* reader, int16_t* buffer, int count) {
  int written = 0;
  while (written < count) {
    // The byte count is twice the values left, so a read never runs past count; got / 2 turns
    // bytes back into values.
    const long got = read_pcm(reader, reinterpret_cast<char*>(buffer + written), (count - written) * 2);
    if (got == 0) break;
    if (got < 0) {
      oggdec_notify(KESL_PERR, "Warning in kesl_oggdec_direct_write() - error in ogg bitstream.");
      break;
    }
    written += static_cast<int>(got / 2);
  }
  return written;
}
