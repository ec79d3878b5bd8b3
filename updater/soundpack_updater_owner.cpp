/*
 * Holds at most one sound pack updater, created by start and kept for the owner's whole life; stop
 * only asks it to end, so a later start still refuses. The message sink and first delay are stored
 * here so they can be set before or after start: start copies them into the new updater, and
 * set_messages also forwards to one already running. The destructor stops with a wait of
 * destruction_wait_ms.
 */
#include "updater/soundpack_updater_owner.h"

#include "core/log.h"
#include "updater/soundpack_updater.h"

kesl_soundpack_updater_owner::kesl_soundpack_updater_owner() = default;

kesl_soundpack_updater_owner::~kesl_soundpack_updater_owner() { stop(destruction_wait_ms); }

void kesl_soundpack_updater_owner::set_messages(std::function<void(const std::string&)> messages) {
  messages_ = std::move(messages);
  if (updater_) updater_->set_player_messages(messages_);
}

// The log lines keep the wording they had when the sound pack started its
// own updater: people reading debug logs search for them.
bool kesl_soundpack_updater_owner::start(const char* root, int verbosity, const char* host, int port,
                                         const char* remote_path, const char* manifest_name) {
  if (updater_) {
    kesl_log_at(1, "Warning in kesl_soundpack::start_updater() - updater already running.\n");
    return false;
  }
  if (!root) {
    kesl_log_at(1, "Error in kesl_soundpack::start_updater() - no soundpack path set yet.\n");
    return false;
  }
  updater_ = std::make_unique<kesl_soundpack_updater>();
  updater_->set_local_soundpack_path((std::string(root) + "/soundpack").c_str());
  updater_->set_verbosity(verbosity);
  updater_->set_port(port);
  if (messages_) updater_->set_player_messages(messages_);
  // A negative stored delay leaves the updater's own first_delay_ms untouched.
  if (first_delay_ms_ >= 0) updater_->first_delay_ms = first_delay_ms_;
  // The updater's start runs only when the remote host parameters are accepted; the && returns
  // false at the first step that fails.
  return updater_->set_remote_host_parameters(host, remote_path, manifest_name) && updater_->start();
}

void kesl_soundpack_updater_owner::stop(int wait_ms) {
  if (!updater_) return;
  if (wait_ms > 0) {
    updater_->stop_and_wait(wait_ms);
  } else {
    updater_->request_stop();
  }
}
