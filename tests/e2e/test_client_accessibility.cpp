// The real client as a screen reader sees it: on a private session bus, with
// the desktop's accessibility bus (at-spi2-core) started on demand, the
// accessibility tree holds the input line as an edit field with a name, and
// the input line is the focused object again once a confirmation dialog has
// closed.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/client_harness.h"

namespace {

constexpr int start_ms = 15000;

// A session bus of the test's own, stopped at the end.
class private_session_bus {
 public:
  private_session_bus() {
    std::FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) address_ = trimmed(line);
    if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    ::pclose(out);
  }
  ~private_session_bus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  bool running() const { return !address_.empty() && pid_ > 0; }
  const std::string& address() const { return address_; }

 private:
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string address_;
  pid_t pid_ = -1;
};

// The accessibility client library, looked up at run time.
struct atspi {
  using init_fn = int (*)();
  using desktop_fn = void* (*)(int);
  using count_fn = int (*)(void*, void**);
  using child_fn = void* (*)(void*, int, void**);
  using text_fn = char* (*)(void*, void**);
  using unref_fn = void (*)(void*);
  using free_fn = void (*)(void*);
  using states_fn = void* (*)(void*);
  using contains_fn = int (*)(void*, int);
  static constexpr int focused_state = 12;  // ATSPI_STATE_FOCUSED

  void* library = dlopen("libatspi.so.0", RTLD_NOW | RTLD_GLOBAL);
  init_fn init = find<init_fn>("atspi_init");
  desktop_fn desktop = find<desktop_fn>("atspi_get_desktop");
  count_fn child_count = find<count_fn>("atspi_accessible_get_child_count");
  child_fn child = find<child_fn>("atspi_accessible_get_child_at_index");
  text_fn name = find<text_fn>("atspi_accessible_get_name");
  text_fn role = find<text_fn>("atspi_accessible_get_role_name");
  unref_fn unref = find<unref_fn>("g_object_unref");
  free_fn free = find<free_fn>("g_free");
  states_fn states = find<states_fn>("atspi_accessible_get_state_set");
  contains_fn contains = find<contains_fn>("atspi_state_set_contains");

  template <typename F>
  F find(const char* symbol) const {
    return library ? reinterpret_cast<F>(dlsym(library, symbol)) : nullptr;
  }
  bool complete() const {
    return init && desktop && child_count && child && name && role && unref && free && states && contains;
  }

  std::string text(text_fn f, void* object) const {
    char* value = f(object, nullptr);
    std::string out = value ? value : "";
    if (value) free(value);
    return out;
  }

  // Looks through at most `budget` objects below `object` for one with that
  // role and name.
  bool holds(void* object, const std::string& wanted_role, const std::string& wanted_name, int depth, int& budget) {
    if (--budget < 0 || depth > 30) return false;
    if (text(role, object) == wanted_role && text(name, object) == wanted_name) return true;
    const int count = child_count(object, nullptr);
    for (int i = 0; i < count && i < 200 && budget > 0; ++i) {
      void* c = child(object, i, nullptr);
      if (!c) continue;
      const bool found = holds(c, wanted_role, wanted_name, depth + 1, budget);
      unref(c);
      if (found) return true;
    }
    return false;
  }

  // "role/name" of the object below `object` that has the keyboard focus,
  // looking through at most `budget` objects; empty when none has.
  std::string focused(void* object, int depth, int& budget) {
    if (--budget < 0 || depth > 30) return {};
    void* set = states(object);
    const bool has_focus = set && contains(set, focused_state);
    if (set) unref(set);
    if (has_focus) return text(role, object) + "/" + text(name, object);
    const int count = child_count(object, nullptr);
    std::string found;
    for (int i = 0; i < count && i < 200 && budget > 0 && found.empty(); ++i) {
      void* c = child(object, i, nullptr);
      if (!c) continue;
      found = focused(c, depth + 1, budget);
      unref(c);
    }
    return found;
  }
  std::string focused_on_desktop() {
    void* top = desktop(0);
    if (!top) return {};
    int budget = 5000;
    std::string found = focused(top, 0, budget);
    unref(top);
    return found;
  }
};

// One session bus and one accessibility client for the whole executable:
// the library stays on the bus it first connected to, so every test of
// this file shares both.
struct accessibility_session {
  private_session_bus bus;
  atspi client;
  int init_result = -1;

  accessibility_session() {
    if (bus.running()) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  }
  // Once a client runs: the library connects the first time only.
  bool connect() {
    if (init_result < 0) init_result = client.init();
    return init_result == 0;
  }
};

accessibility_session& session() {
  static accessibility_session shared;
  return shared;
}

// The shared bus and client, and a client that joins that bus with its
// accessibility bridge on.
class ClientAccessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shared.bus.running()) GTEST_SKIP() << "dbus-daemon could not start a session bus";
    ASSERT_TRUE(client.complete()) << "libatspi (at-spi2-core) is missing";
    run.add_client_environment("DBUS_SESSION_BUS_ADDRESS=" + shared.bus.address());
    run.add_client_environment("NO_AT_BRIDGE=0");
  }

  accessibility_session& shared = session();
  atspi& client = shared.client;
  e2e_client_harness run;
};

}  // namespace

TEST_F(ClientAccessibility, TheInputLineHasANameAndARoleInTheAccessibilityTree) {
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));

  ASSERT_TRUE(shared.connect());
  bool found = false;
  ASSERT_TRUE(run.wait_until(
      [&] {
        void* desktop = client.desktop(0);
        if (!desktop) return false;
        int budget = 5000;
        found = client.holds(desktop, "text", "Command input", 0, budget);
        client.unref(desktop);
        return found;
      },
      start_ms));
  EXPECT_TRUE(found);
}

TEST_F(ClientAccessibility, TheFocusIsBackOnTheInputLineWhenAConfirmationCloses) {
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  ASSERT_TRUE(run.log_in_as("aldo", "lantern", &dump));
  ASSERT_TRUE(shared.connect());
  const std::string input_line = "text/Command input";
  std::string focus;
  ASSERT_TRUE(run.wait_until([&] { return (focus = client.focused_on_desktop()) == input_line; }, start_ms))
      << focus;

  ASSERT_TRUE(run.send_control("close"));  // logged in: the "Logoff Warning" asks first
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog") == "Logoff Warning"; },
                            start_ms, &dump))
      << dump;
  ASSERT_TRUE(run.send_control("press cancel"));
  ASSERT_TRUE(
      run.wait_dump([](const std::string& d) { return e2e_field(d, "dialog").empty(); }, start_ms, &dump))
      << dump;
  EXPECT_TRUE(run.wait_until([&] { return (focus = client.focused_on_desktop()) == input_line; }, start_ms))
      << focus;
}
