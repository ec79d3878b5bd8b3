#pragma once
// Ogg files made on the spot with sox and oggenc, in a private temporary
// folder; shared by the audio tests and benchmarks.

#include <cstdlib>
#include <fstream>
#include <string>

// A private temporary folder, removed afterwards.
class temp_folder {
 public:
  temp_folder() {
    char pattern[] = "/tmp/vellmoor_audio_XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~temp_folder() {
    if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Makes an Ogg Vorbis file of a half-scale sine tone with sox and oggenc
// (folders on the way are created). False, with the command in `failed`, when
// the tools could not make it.
inline bool make_ogg_file(const std::string& file, double seconds, int rate, int channels, int frequency,
                          std::string* failed) {
  const std::string wav = file + ".wav";
  const std::string folder = file.substr(0, file.rfind('/'));
  const std::string make = "mkdir -p '" + folder + "' && sox -n -r " + std::to_string(rate) + " -c " +
                           std::to_string(channels) + " -b 16 '" + wav + "' synth " + std::to_string(seconds) +
                           " sine " + std::to_string(frequency) + " vol 0.5 && oggenc -Q -o '" + file + "' '" + wav +
                           "' && rm -f '" + wav + "'";
  if (std::system(make.c_str()) == 0) return true;
  if (failed) *failed = make;
  return false;
}

