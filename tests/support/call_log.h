#pragma once
// What the recording port fakes share: every fake of a set writes its calls,
// as readable lines, into one list, so a test sees their order across ports.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using call_log = std::vector<std::string>;

// How a switch is written in a call line.
inline std::string on_off(bool on) { return on ? "1" : "0"; }

inline int count_calls(const call_log& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}
inline bool was_called(const call_log& log, const std::string& line) { return count_calls(log, line) > 0; }

// The base of a fake that writes into a shared log.
class call_recorder {
 public:
  explicit call_recorder(call_log& log) : log_(log) {}

 protected:
  void record(std::string line) { log_.push_back(std::move(line)); }
  call_log& log() const { return log_; }

 private:
  call_log& log_;
};
