/*
 * Serves the sound pack over plain, nonblocking HTTP. start() builds a text manifest of every pack
 * file, compresses it once with gzip and opens the listening socket. Each run_pass() accepts every
 * waiting client, feeds its bytes to that connection's HTTP processor, answers a finished request
 * once and flushes output. The processor's callbacks set flags on the connection and pull the body
 * out of its buffer, which is where a stalled download stops. A connection is dropped once its
 * answer has gone, when the peer leaves, or on a socket error.
 */
#include "tools/demo/demo_soundpack_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/hash.h"
#include "core/log.h"
#include "core/relative_name.h"
#include "updater/gzip_text.h"
#include "updater/http_processor.h"

namespace {

namespace fs = std::filesystem;

// The only name answered from memory; every other name is read from the pack folder.
const char* const manifest_name = "file_manifest_audio.txt.gz";
const char* const pack_prefix = "soundpack/";  // the processor drops the leading "/"

// Fails only when the file cannot be opened or the stream goes bad.
bool read_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  *out = text.str();
  return !in.bad();
}

// The whole file, read from a descriptor that was checked to be a regular file.
bool read_regular_file(const std::string& path, std::string* out) {
  // The loop ends at end of file (0) or on an error (-1), and only end of file counts as success.
  const int fd = kesl_open_regular_file(path.c_str());
  if (fd < 0) return false;
  out->clear();
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n == 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; false for a broken escape.
bool percent_decode(const std::string& in, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out->push_back(in[i]);
      continue;
    }
    const int high = i + 1 < in.size() ? hex_value(in[i + 1]) : -1;
    const int low = i + 2 < in.size() ? hex_value(in[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

}  // namespace

bool kesl_demo_soundpack_manifest(const std::string& pack_dir, std::string* text) {
  std::error_code error;
  std::vector<std::string> names;
  // The error_code form of increment stops the walk at the first error instead of throwing.
  for (fs::recursive_directory_iterator it(pack_dir, error), end; !error && it != end; it.increment(error)) {
    // generic_string gives '/' separators relative to the pack folder, such as "bells/tower.ogg".
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), pack_dir).generic_string());
  }
  if (error) return false;
  // Sorting gives the manifest the same order on every run.
  std::sort(names.begin(), names.end());
  text->clear();
  for (const std::string& name : names) {
    std::string contents;
    // Two hex digits for each digest byte, plus the terminator.
    char hex[2 * kesl_sha256_size + 1];
    if (!read_file(pack_dir + "/" + name, &contents) ||
        !kesl_sha256_hex(contents.data(), contents.size(), hex)) {
      return false;
    }
    *text += std::string(hex) + " " + std::to_string(contents.size()) + " " + name + "\n";
  }
  return true;
}

class kesl_demo_soundpack_server::connection {
 public:
  explicit connection(int fd) : fd_(fd) {
    kesl_http_data_processor_oline::callbacks handlers;
    // set_callbacks passes `this` as `user`. Connections are held through unique_ptr, so that
    // address stays fixed while the vector grows.
    handlers.close_connection = [](kesl_http_data_processor_oline*, void* user) {
      static_cast<connection*>(user)->close_wanted = true;
    };
    handlers.message_complete = [](kesl_http_data_processor_oline*, void* user) {
      static_cast<connection*>(user)->request_complete = true;
      return true;
    };
    // Copies at most `max` bytes, up to body_end. `end` becomes true only when the whole body has
    // gone. For example, with a 1000-byte body stalled at 500 and max 8192, the first call gives
    // 500 with end false, and every later call gives 0.
    handlers.content_body_get_tx_data = [](kesl_http_data_processor_oline*, void* user, char* buffer, int max,
                                           bool* end) {
      auto* self = static_cast<connection*>(user);
      const std::size_t count = std::min(static_cast<std::size_t>(max), self->body_end() - self->body_at);
      std::memcpy(buffer, self->body.data() + self->body_at, count);
      self->body_at += count;
      *end = self->body_at == self->body.size();
      return static_cast<int>(count);
    };
    processor.set_callbacks(handlers, this);
  }
  ~connection() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Reads what has arrived; false once the peer has gone.
  bool receive() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      for (ssize_t at = 0; at < n;) {
        const int used = processor.process_input(buffer + at, static_cast<int>(n - at));
        if (used <= 0) return used == 0;
        at += used;
      }
    }
  }

  // Sends what is queued; false once the socket is broken.
  bool send_pending() {
    char piece[8192];
    for (;;) {
      if (pending_at == pending.size()) {
        pending.clear();
        pending_at = 0;
        const int count = processor.get_output(piece, sizeof piece);
        if (count <= 0) return count == 0;
        pending.assign(piece, static_cast<std::size_t>(count));
      }
      const ssize_t n = ::send(fd_, pending.data() + pending_at, pending.size() - pending_at, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      pending_at += static_cast<std::size_t>(n);
    }
  }

  bool all_sent() const { return pending_at == pending.size() && !processor.has_output(); }
  // Where sending the body stops: its end, or the point where it stalls.
  std::size_t body_end() const { return std::min(body.size(), stall_at); }
  // True from the stall point until the body ends, which in practice is forever; it keeps the
  // connection open after its answer.
  bool stalled() const { return body_at < body.size() && body_at >= stall_at; }

  kesl_http_data_processor_oline processor;
  bool request_complete = false;
  bool answered = false;
  bool close_wanted = false;
  std::string body;
  std::size_t body_at = 0;
  // npos means no stall, so body_end is the body's size.
  std::size_t stall_at = std::string::npos;
  std::string pending;
  std::size_t pending_at = 0;

 private:
  int fd_;
};

kesl_demo_soundpack_server::kesl_demo_soundpack_server() = default;

kesl_demo_soundpack_server::~kesl_demo_soundpack_server() { stop(); }

bool kesl_demo_soundpack_server::start(const std::string& pack_dir, const std::string& address, int port,
                                       std::string* error) {
  pack_dir_ = pack_dir;
  if (!kesl_demo_soundpack_manifest(pack_dir, &manifest_text_)) {
    *error = "cannot read the sound pack in " + pack_dir;
    return false;
  }
  // Compressed once here, then copied into each answer that asks for the manifest.
  manifest_gzip_ = kesl_gzip_text(manifest_text_);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof where;
  const int reuse = 1;
  // The steps run in order and stop at the first failure. getsockname reads back the real port
  // when `port` is 0.
  if (listener_ < 0 || ::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
      ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    *error = "cannot listen for HTTP on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    // Closes the socket if it was opened and leaves the server unstarted.
    stop();
    return false;
  }
  port_ = ntohs(where.sin_port);
  return true;
}

// Clearing the connections closes their descriptors in ~connection.
void kesl_demo_soundpack_server::stop() {
  connections_.clear();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

void kesl_demo_soundpack_server::run_pass() {
  if (listener_ < 0) return;
  for (;;) {
    // Accepts until the nonblocking socket has no more waiting clients.
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    connections_.push_back(std::make_unique<connection>(fd));
  }
  for (auto it = connections_.begin(); it != connections_.end();) {
    connection& peer = **it;
    bool keep = peer.receive();
    // Each connection is answered at most once; a later request on it gets no answer.
    if (keep && peer.request_complete && !peer.answered) answer(peer);
    if (keep) keep = peer.send_pending();
    // One answer per connection: it closes once the answer has gone.
    if (keep && (peer.answered || peer.close_wanted || peer.processor.failed()) && peer.all_sent() && !peer.stalled())
      keep = false;
    it = keep ? it + 1 : connections_.erase(it);
  }
}

// Anything but GET on a path under "soundpack/" that decodes cleanly gets a 404. The manifest name
// is matched before the name check, and any other name must pass kesl_relative_name_is_safe and be
// a readable regular file.
void kesl_demo_soundpack_server::answer(connection& peer) {
  peer.answered = true;
  const std::string raw = peer.processor.path();
  std::string name;
  int status = 404;
  if (peer.processor.method() == "GET" && raw.compare(0, std::strlen(pack_prefix), pack_prefix) == 0 &&
      percent_decode(raw.substr(std::strlen(pack_prefix)), &name)) {
    if (name == manifest_name) {
      peer.body = manifest_gzip_;
      status = 200;
    } else if (kesl_relative_name_is_safe(name.data(), name.size())) {
      if (read_regular_file(pack_dir_ + "/" + name, &peer.body)) status = 200;
    }
  }
  // A 404 announces a length of 0 with an empty body.
  if (status != 200) peer.body.clear();
  // Integer halving: a 1001-byte file stalls after 500 bytes. The full length is still announced
  // below, so the client waits for the rest.
  if (status == 200 && !stalled_name_.empty() && name == stalled_name_) peer.stall_at = peer.body.size() / 2;
  peer.processor.start_http_response(status, status == 200 ? "OK" : "Not Found",
                                     static_cast<int64_t>(peer.body.size()), false);
  // Recorded with the leading "/" that the processor drops.
  served_.push_back({"/" + raw, status});
  kesl_log("sound pack server: %d /%s\n", status, raw.c_str());
}
