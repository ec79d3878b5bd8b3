#pragma once
// What the tests of the sound pack updater's threads share: where the pack's
// manifest is served, a hash to put in the manifest's lines, and a bounded
// wait for what another thread does.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

inline const std::string soundpack_manifest_path = "/soundpack/file_manifest_audio.txt.gz";
inline const std::string soundpack_test_hash = "0123456789abcdef0123";

// Polls `condition` until it holds or `ms` pass; whether it held at the end.
inline bool eventually(const std::function<bool()>& condition, int ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}
