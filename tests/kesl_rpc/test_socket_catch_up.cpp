// The registry asks for a catch-up pass only for an open socket whose last
// read filled its bound.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kesl_rpc/socket_registry.h"

namespace {

// Exposes the protected read-bound and close setters of kesl_server_socket so the test can set
// each socket's state directly, and hands the registry pointer to the base constructor.
class bounded_socket : public kesl_server_socket {
 public:
  bounded_socket(kesl_socket_registry* registry, int fd) : kesl_server_socket(0, registry) {
    handle_ = kesl_network_socket(fd);
  }
  void stopped_at_bound(bool on) { set_read_stopped_at_bound(on); }
  void close_soon() { schedule_close_now(); }
};

}  // namespace

TEST(SocketCatchUp, WantedOnlyForAnOpenSocketWhoseReadFilledItsBound) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  kesl_socket_registry registry;
  auto* quiet = new bounded_socket(&registry, fds[0]);
  auto* busy = new bounded_socket(&registry, fds[1]);
  EXPECT_FALSE(registry.more_input_waiting());
  busy->stopped_at_bound(true);
  EXPECT_TRUE(registry.more_input_waiting());
  // busy still has its mark set, yet once its close is scheduled it no longer makes the registry
  // ask for a catch-up pass.
  busy->close_soon();
  EXPECT_FALSE(registry.more_input_waiting()) << "a closing socket reads nothing more";
  quiet->stopped_at_bound(true);
  EXPECT_TRUE(registry.more_input_waiting());
  // Nothing was ever written to either end of the socketpair, so this pass finds no bytes on
  // quiet.
  registry.read_all();
  EXPECT_FALSE(registry.more_input_waiting()) << "a pass that reads nothing clears the mark";
}
