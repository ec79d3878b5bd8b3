// A prompt without a line feed is spoken while the game waits, and not
// again when its line is completed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/open_line.h"

namespace {

// "o:TEXT" is the open line at the end of a pass, "c:TEXT" a completed line.
struct open_line_case {
  const char* what;
  std::vector<std::string> events;
  std::vector<std::string> handed_on;  // non-empty results, in order
};

}  // namespace

TEST(open_line_speech, says_a_waiting_prompt_once_and_only_the_rest_of_its_line_later) {
  const std::vector<open_line_case> cases = {
      {"plain lines pass through", {"c:one", "o:", "c:two"}, {"one", "two"}},
      {"a prompt, then its line completed by the echo",
       {"o:Password: ", "o:Password: ", "c:Password: "},
       {"Password: "}},
      {"a prompt completed with more text", {"o:Name? ", "c:Name? >aldo<"}, {"Name? ", ">aldo<"}},
      {"a prompt arriving in two pieces", {"o:By what ", "o:By what name? ", "c:By what name? "},
       {"By what ", "name? "}},
      {"the display cleared under a prompt", {"o:Old prompt", "o:New", "c:New line"}, {"Old prompt", "New", " line"}},
      {"a completed line that is not the prompt", {"o:Prompt", "c:Something else"}, {"Prompt", "Something else"}},
      {"after a completed line the next prompt is new", {"o:A", "c:A", "o:A"}, {"A", "A"}},
  };
  for (const open_line_case& c : cases) {
    kesl_open_line_speech speech;
    std::vector<std::string> handed;
    for (const std::string& e : c.events) {
      const std::string text = e.substr(2);
      const std::string out = e[0] == 'o' ? speech.open_line(text) : std::string(speech.completed(text));
      if (!out.empty()) handed.push_back(out);
    }
    EXPECT_EQ(c.handed_on, handed) << c.what;
  }
}
