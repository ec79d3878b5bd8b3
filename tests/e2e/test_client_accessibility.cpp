// The real client as a screen reader sees it: on a private session bus, with
// the desktop's accessibility bus (at-spi2-core) started on demand, the
// accessibility tree holds the input line as an edit field with a name.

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

  void* library = dlopen("libatspi.so.0", RTLD_NOW | RTLD_GLOBAL);
  init_fn init = find<init_fn>("atspi_init");
  desktop_fn desktop = find<desktop_fn>("atspi_get_desktop");
  count_fn child_count = find<count_fn>("atspi_accessible_get_child_count");
  child_fn child = find<child_fn>("atspi_accessible_get_child_at_index");
  text_fn name = find<text_fn>("atspi_accessible_get_name");
  text_fn role = find<text_fn>("atspi_accessible_get_role_name");
  unref_fn unref = find<unref_fn>("g_object_unref");
  free_fn free = find<free_fn>("g_free");

  template <typename F>
  F find(const char* symbol) const {
    return library ? reinterpret_cast<F>(dlsym(library, symbol)) : nullptr;
  }
  bool complete() const { return init && desktop && child_count && child && name && role && unref && free; }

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
};

}  // namespace

TEST(ClientAccessibility, TheInputLineHasANameAndARoleInTheAccessibilityTree) {
  private_session_bus bus;
  if (!bus.running()) GTEST_SKIP() << "dbus-daemon could not start a session bus";
  atspi client;
  ASSERT_TRUE(client.complete()) << "libatspi (at-spi2-core) is missing";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

  e2e_client_harness run;
  run.add_client_environment("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  run.add_client_environment("NO_AT_BRIDGE=0");
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));

  ASSERT_EQ(client.init(), 0);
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
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
