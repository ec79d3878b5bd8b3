/*
 * Starts and stops the owned sound pack updater as a window component, and parses the test
 * variable that shortens its first wait. start points the sound pack at the configuration
 * directory, gives the updater the player-line callback and starts it against the command line's
 * server; stop detaches that callback before stopping the updater.
 */
#include "app/wx/mw_soundpack_updater.h"

#include <cerrno>
#include <cstdlib>

#include "app/command_line.h"
#include "audio/soundpack.h"
#include "config/config_directory.h"
#include "core/log.h"

std::optional<int64_t> kesl_soundpack_test_first_delay(const char* value) {
  if (!value || !*value) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // "250" gives 250; "12ms" leaves end at 'm' and "-1" is below zero, so both give nothing, as
  // does "6000", above 5000. errno catches numbers too large for long long.
  const long long ms = std::strtoll(value, &end, 10);
  if (errno != 0 || *end != '\0' || ms < 0 || ms > kesl_mw_soundpack_updater::longest_test_delay_ms)
    return std::nullopt;
  return ms;
}

kesl_mw_soundpack_updater::kesl_mw_soundpack_updater(kesl_soundpack& soundpack,
                                                     std::function<void(const std::string&)> show_line)
    : soundpack_(soundpack), show_line_(std::move(show_line)) {}

void kesl_mw_soundpack_updater::start() {
  const char* root = kesl_client_get_config_directory();
  soundpack_.set_paths(root, nullptr);
  updater_.set_messages(show_line_);
  if (const auto delay = kesl_soundpack_test_first_delay(std::getenv(first_delay_variable))) {
    kesl_log_at(2, "Sound pack updater: first pass after %lld ms (test setting).\n", static_cast<long long>(*delay));
    updater_.set_first_delay_ms(*delay);
  }
  const kesl_server_address& server = kesl_app_command_line().soundpack_server;
  // A failed start is only logged; start still returns normally.
  if (!updater_.start(root, 0, server.host.c_str(), server.port, remote_path, manifest_name))
    kesl_log_at(1, "Sound pack updater did not start (%s:%d).\n", server.host.c_str(), server.port);
}

void kesl_mw_soundpack_updater::stop() {
  // Lines still on their way must not reach a display that is going away.
  updater_.set_messages(nullptr);
  // stop_wait_ms, 1000, is what the updater is given to wait on stopping.
  updater_.stop(stop_wait_ms);
}
