// The real client saves what the demo world showed through "&Save Logfile":
// as plain text without escape codes, as HTML with the colours as spans, and
// says so in the main display; a path it cannot open costs one error text and
// writes nothing. The save dialog is answered through the control pipe.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/client_harness.h"

namespace {

constexpr int step_ms = 8000;
constexpr const char* password = "hunter2";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Saves the log through the menu item and waits for the display's answer.
::testing::AssertionResult save_log(e2e_client_harness& run, const std::string& format, const std::string& path,
                                    const std::string& answer, std::string* dump) {
  if (!run.send_control("savelog " + format + " " + path)) return ::testing::AssertionFailure() << "control pipe";
  if (!run.wait_dump([&](const std::string& d) { return e2e_shows(d, answer); }, step_ms, dump))
    return ::testing::AssertionFailure() << "no \"" << answer << "\" in\n" << *dump;
  return ::testing::AssertionSuccess();
}

class ClientLogExport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dump;
    ASSERT_TRUE(run.start_at_name_prompt(&dump));
    ASSERT_TRUE(run.log_in_as("aldo", password, &dump));
    exports = run.root() + "/exports";
    std::filesystem::create_directories(exports);
  }

  e2e_client_harness run;
  std::string exports;
};

TEST_F(ClientLogExport, PlainTextHoldsTheWorldsTextWithoutEscapeCodes) {
  const std::string path = exports + "/session.txt";
  std::string dump;
  ASSERT_TRUE(save_log(run, "text", path, "Plain text log saved to file '" + path + "'.", &dump));

  const std::string text = read_file(path);
  for (const char* shown : {"V E L L M O O R", "the demo world", "A small town, a temple, an inn",
                            "try the client's coloured text, status bars, direction buttons and hints.", "Lantern Square"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing in\n" << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find(password), std::string::npos) << "the password was typed hidden";
  EXPECT_EQ(e2e_count(dump, "Logfile was not saved!"), 0) << dump;
}

TEST_F(ClientLogExport, HtmlHoldsTheWorldsTextWithItsColoursAsSpans) {
  const std::string path = exports + "/session.html";
  std::string dump;
  ASSERT_TRUE(save_log(run, "html", path, "HTML log saved to file '" + path + "'.", &dump));

  const std::string html = read_file(path);
  EXPECT_EQ(html.rfind("<!DOCTYPE HTML", 0), 0u) << html;
  // The demo world sends these words in green, bright yellow and bright cyan.
  EXPECT_NE(html.find("<span class=\"green\">coloured text</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\"byellow\">              V E L L M O O R"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\"bcyan\">        ~~~~"), std::string::npos) << html;
  EXPECT_NE(html.find("A small town, a temple, an inn"), std::string::npos) << html;
  EXPECT_EQ(html.find('\x1b'), std::string::npos) << html;
  EXPECT_EQ(html.find(password), std::string::npos);
}

TEST_F(ClientLogExport, APathThatCannotBeOpenedShowsTheErrorAndWritesNothing) {
  const std::string folder = exports + "/a-folder";
  std::filesystem::create_directories(folder);
  std::string dump;
  ASSERT_TRUE(save_log(run, "text", folder, "Error - unable to open file '" + folder + "'.", &dump));
  EXPECT_TRUE(e2e_shows(dump, "Logfile was not saved!")) << dump;
  EXPECT_EQ(e2e_count(dump, "log saved to file"), 0) << dump;
  EXPECT_EQ(entries_of(exports), std::vector<std::string>{"a-folder"});
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  // The client goes on, and the next save works.
  const std::string path = exports + "/after.txt";
  ASSERT_TRUE(save_log(run, "text", path, "Plain text log saved to file '" + path + "'.", &dump));
  EXPECT_NE(read_file(path).find("Error - unable to open file"), std::string::npos);
}

}  // namespace
