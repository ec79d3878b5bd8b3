/*
 * Sockets are kept in an intrusive singly linked list through next_, newest at head_. read_all()
 * refreshes the clock and unlinks sockets whose close time has come. It releases their connections
 * and destroys each one at once, or queues it on the destruct chain while references remain. It
 * then polls and calls read_fd(). write_all() polls for writability, then runs the chain.
 * destruction_permitted_ is raised only around deletes the registry makes, so a socket deleted any
 * other way reports a critical error from its destructor. The debug switches and the phase text
 * are process-wide atomics.
 */
#include "kesl_rpc/socket_registry.h"

#include <openssl/ssl.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// Switches may be flipped while another thread drives a registry of its own.
std::atomic<bool> lifecycle_debugging{false};
std::atomic<bool> destruct_debugging{false};
// Only the pointer is stored, so a phase text must outlive its use; every call in this file passes
// a string literal.
std::atomic<const char*> server_phase{"server_main_pre_startup"};

// A poll interrupted by a signal is repeated, but not forever.
constexpr int max_poll_retries = 100;

void report(const char* text, unsigned flags) { library_code_notify(text, flags, KESL_MOD_SERVER_SOCKET); }

void destruct_line(const char* text) {
  if (destruct_debugging) report(text, KESL_DEBUG);
}

}  // namespace

void kesl_set_socket_debugging(bool lifecycle, bool destruct_chain) {
  lifecycle_debugging = lifecycle;
  destruct_debugging = destruct_chain;
}
bool kesl_socket_debugging() { return lifecycle_debugging; }
bool kesl_socket_destruct_debugging() { return destruct_debugging; }

void kesl_socket_debug_line(const char* text) {
  if (lifecycle_debugging) report(text, KESL_DEBUG);
}

const char* kesl_server_phase() { return server_phase.load(); }
// Null is stored as an empty string, so kesl_server_phase() never answers null.
void kesl_set_server_phase(const char* phase) { server_phase.store(phase ? phase : ""); }

// --- kesl_server_socket ---------------------------------------------------------

kesl_server_socket::kesl_server_socket(int kind_flags, kesl_socket_registry* registry)
    : registry_(registry ? registry : &kesl_socket_registry::process()), kind_flags_(kind_flags) {
  // Registration runs in the base constructor, before any derived constructor, and puts the socket
  // at the head of the list.
  registry_->add(this);
  kesl_socket_debug_line("kesl_server_socket::add_to_world()");
}

kesl_server_socket::~kesl_server_socket() {
  // A delete that does not go through the registry finds the flag down; unlinking here keeps the
  // list from pointing at freed memory.
  if (!registry_->destruction_permitted_) {
    report("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK.", KESL_HARDFAIL);
    // Never leave a dangling entry behind in the list.
    if (listed_) registry_->unlink(this);
  }
  release_connection();
}

void kesl_server_socket::write_text(const char*) {}

void kesl_server_socket::release_connection() {
  if (ssl_ != nullptr) SSL_free(ssl_);
  ssl_ = nullptr;
  handle_.close();
}

void kesl_server_socket::schedule_close(int64_t when) {
  // 0 means open, so a time of 0 or less becomes 1. An earlier time always wins: with 100 set, a
  // request for 200 keeps 100 and a request for 50 moves it to 50.
  if (when <= 0) when = 1;
  if (close_time_ == 0 || when < close_time_) close_time_ = when;
}

void kesl_server_socket::schedule_close_now() { schedule_close(registry_->now_seconds()); }

void kesl_server_socket::set_peer_address_text(const char* text) {
  // Longer text is cut to 19 characters plus the terminator.
  std::snprintf(peer_address_, sizeof peer_address_, "%s", text ? text : "");
}

// --- kesl_socket_registry -------------------------------------------------------

kesl_socket_registry::kesl_socket_registry() {
  refresh_clock();
  // last_second_ starts at the current second, so the first run_pass() does not tick.
  last_second_ = now_seconds_;
}

kesl_socket_registry::~kesl_socket_registry() {
  // Listed sockets are unlinked and deleted, then chain entries are deleted whatever their
  // reference counts.
  destruction_permitted_ = true;
  while (head_ != nullptr) {
    kesl_server_socket* socket = head_;
    unlink(socket);
    delete socket;
  }
  while (destruct_chain_ != nullptr) {
    kesl_server_socket* socket = destruct_chain_;
    destruct_chain_ = socket->next_;
    delete socket;
  }
  destruction_permitted_ = false;
}

kesl_socket_registry& kesl_socket_registry::process() {
  // Kept until exit: sockets may be closed from static destructors.
  static kesl_socket_registry* registry = new kesl_socket_registry;
  return *registry;
}

void kesl_socket_registry::refresh_clock() {
  now_us_ = kesl_clock_us();
  now_seconds_ = kesl_clock_seconds();
}

void kesl_socket_registry::add(kesl_server_socket* socket) {
  socket->next_ = head_;
  head_ = socket;
  socket->listed_ = true;
  ++count_;
}

void kesl_socket_registry::unlink(kesl_server_socket* socket) {
  // Walking a pointer to each link removes a node without tracking its predecessor; a socket that
  // is not listed leaves the list untouched.
  for (kesl_server_socket** link = &head_; *link != nullptr; link = &(*link)->next_) {
    if (*link == socket) {
      *link = socket->next_;
      socket->next_ = nullptr;
      socket->listed_ = false;
      --count_;
      return;
    }
  }
}

bool kesl_socket_registry::is_listed(const kesl_server_socket* socket) const {
  for (const kesl_server_socket* s = head_; s != nullptr; s = s->next_)
    if (s == socket) return true;
  return false;
}

int kesl_socket_registry::destruct_chain_length() const {
  int length = 0;
  for (const kesl_server_socket* s = destruct_chain_; s != nullptr; s = s->next_) ++length;
  return length;
}

void kesl_socket_registry::destroy(kesl_server_socket* socket) {
  // The earlier flag is restored, so a destroy during read_all() or write_all() leaves the flag
  // raised for the rest of that step.
  bool was_permitted = destruction_permitted_;
  destruction_permitted_ = true;
  delete socket;
  destruction_permitted_ = was_permitted;
}

void kesl_socket_registry::destroy_socket_already_removed(kesl_server_socket* socket) {
  // A referenced socket is pushed onto the chain through next_, which is free because the socket
  // is already unlinked.
  if (socket->reference_count_ > 0) {
    destruct_line("kesl_server_socket::destroy_socket_already_removed() - queueing destruct.");
    socket->next_ = destruct_chain_;
    destruct_chain_ = socket;
    return;
  }
  destruct_line("kesl_server_socket::destroy_socket_already_removed() - immediate destruct.");
  destroy(socket);
}

void kesl_socket_registry::run_destruct_chain() {
  kesl_server_socket** link = &destruct_chain_;
  while (*link != nullptr) {
    kesl_server_socket* socket = *link;
    // Referenced sockets stay on the chain and are checked again at the next write pass.
    if (socket->reference_count_ > 0) {
      destruct_line("kesl_server_socket::run_destruct_chain(), doing nothing.");
      link = &socket->next_;
      continue;
    }
    // A negative count is reported, yet the socket is still destroyed.
    if (socket->reference_count_ < 0) {
      char text[128];
      std::snprintf(text, sizeof text, "Error in kesl_server_socket::run_destruct_chain(), got ref count of %d.",
                    socket->reference_count_);
      report(text, KESL_SANITY);
    }
    *link = socket->next_;
    destroy(socket);
  }
}

bool kesl_socket_registry::poll_sockets(short wanted, const char* failure_text) {
  std::vector<pollfd> set;
  std::vector<kesl_server_socket*> owners;
  // owners runs in step with set, so each revents is mapped back to its socket by index.
  set.reserve(static_cast<size_t>(count_));
  owners.reserve(static_cast<size_t>(count_));
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) {
    // Reset first, so sockets without a handle, or any socket after a failed poll, carry no stale
    // events.
    s->poll_events_ = 0;
    if (!s->handle_.valid()) continue;
    // POLLPRI is always asked for so that exception conditions show up in both passes.
    set.push_back(pollfd{s->handle_.fd(), static_cast<short>(wanted | POLLPRI), 0});
    owners.push_back(s);
  }
  if (set.empty()) return true;
  int result = -1;
  int error = 0;
  for (int attempt = 0; attempt < max_poll_retries; ++attempt) {
    // A zero time-out makes the poll only report readiness and never wait.
    result = ::poll(set.data(), set.size(), 0);
    error = errno;
    // EINTR is retried up to max_poll_retries times; success or any other error ends the loop.
    if (result >= 0 || error != EINTR) break;
  }
  if (result < 0) {
    string_buffer text;
    text.append("Error in select: ");
    text.append(kesl_network_socket::name_of(kesl_network_socket::from_errno(error)));
    report(text.c_str(), KESL_SOFTFAIL);
    report(failure_text, KESL_SOFTFAIL);
    return false;
  }
  for (size_t i = 0; i < set.size(); ++i) owners[i]->poll_events_ = set[i].revents;
  return true;
}

void kesl_socket_registry::read_all() {
  kesl_set_server_phase("update server timestamp");
  refresh_clock();
  kesl_set_server_phase("main loop get time");
  kesl_set_server_phase("main loop start");
  kesl_set_server_phase("read sockets");

  // Sockets whose close time has come leave the list now.
  destruction_permitted_ = true;
  // The same link walk lets a socket be removed in place while the walk continues from its
  // successor.
  kesl_server_socket** link = &head_;
  while (*link != nullptr) {
    kesl_server_socket* socket = *link;
    if (socket->close_time_ != 0 && socket->close_time_ <= now_seconds_) {
      kesl_socket_debug_line("kesl_server_socket::read_sockets() - closing timer 0.");
      *link = socket->next_;
      socket->next_ = nullptr;
      socket->listed_ = false;
      --count_;
      // The connection ends now even if holders keep the object a while longer.
      socket->release_connection();
      destroy_socket_already_removed(socket);
      continue;
    }
    link = &socket->next_;
  }
  destruction_permitted_ = false;

  // Cleared before reading so each read_fd() sets it afresh for more_input_waiting().
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) s->read_at_bound_ = false;
  // If the poll fails, every read is skipped for this pass.
  if (!poll_sockets(POLLIN, "Error in read_sockets(), select call failed.")) return;
  // Sockets made during this walk sit before the start of it and wait for the next pass.
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) {
    if (!s->handle_.valid()) continue;
    // A TLS session can hold decrypted bytes already taken from the kernel, which poll cannot see,
    // so such sockets read even without POLLIN.
    bool buffered = s->ssl_ != nullptr && (SSL_pending(s->ssl_) > 0 || SSL_has_pending(s->ssl_));
    bool exception = (s->poll_events_ & (POLLPRI | POLLNVAL)) != 0;
    bool readable = (s->poll_events_ & (POLLIN | POLLHUP | POLLERR)) != 0;
    // An exception condition suppresses the read unless TLS bytes are buffered; the write pass
    // handles it through write_exception().
    if (buffered || (readable && !exception)) s->read_fd();
  }
}

// A read that filled its bound is taken as more waiting, even when the
// kernel holds nothing more at this very moment: a peer sending flat out
// refills the socket while the window paints, and the next pass reads
// whatever is there (and no more passes follow once a read falls short).
bool kesl_socket_registry::more_input_waiting() {
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) {
    // A closing socket never asks for another pass, even if its last read filled the bound.
    if (s->handle_.valid() && !s->is_closing() && s->read_stopped_at_bound()) return true;
  }
  return false;
}

void kesl_socket_registry::process_input_all() {
  kesl_set_server_phase("player command parsing");
  // Every listed socket runs, closing ones included; only once_a_second_all() skips those.
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) s->process_pass();
}

void kesl_socket_registry::once_a_second_all() {
  for (kesl_server_socket* s = head_; s != nullptr; s = s->next_)
    if (!s->is_closing()) s->tick_second();
}

void kesl_socket_registry::write_all() {
  kesl_set_server_phase("write sockets");
  // A failed poll skips every write, but the destruct chain below still runs.
  if (poll_sockets(POLLOUT, "Error in write_sockets(), select call failed.")) {
    for (kesl_server_socket* s = head_; s != nullptr; s = s->next_) {
      if (!s->handle_.valid()) continue;
      // An exception condition takes precedence over writability, so write_fd() is not called on
      // that socket in this pass.
      if (s->poll_events_ & (POLLPRI | POLLNVAL))
        s->write_exception();
      else if (s->poll_events_ & (POLLOUT | POLLERR | POLLHUP))
        s->write_fd();
    }
  }
  destruction_permitted_ = true;
  run_destruct_chain();
  destruction_permitted_ = false;
  kesl_set_server_phase("stall select");
  kesl_set_server_phase("server reap children");
}

void kesl_socket_registry::run_pass() {
  read_all();
  process_input_all();
  // With last_second_ 100, a read pass that moves the clock to 101 ticks once and stores 101;
  // later passes within second 101 skip the tick.
  if (now_seconds_ != last_second_) {
    once_a_second_all();
    last_second_ = now_seconds_;
  }
  write_all();
}
