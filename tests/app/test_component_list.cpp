// The main window's features share one lifecycle: started in the order they
// registered, stopped in reverse and only once, geometry recorded by all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/component_list.h"

namespace {

class recording_component : public kesl_component {
 public:
  recording_component(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void start() override { log_.push_back("start " + name_); }
  void record_geometry() override { log_.push_back("geometry " + name_); }
  void stop() override { log_.push_back("stop " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

using lines = std::vector<std::string>;

TEST(component_list, starts_in_order_and_stops_in_reverse_once_per_start) {
  lines log;
  recording_component audio(log, "audio");
  recording_component popups(log, "popups");
  kesl_component_list list;
  list.add(audio);
  list.add(popups);

  list.stop_all();  // never started: nothing to stop
  list.start_all();
  list.start_all();
  list.record_geometry_all();
  list.stop_all();
  list.stop_all();  // the close path and the destructor both ask
  EXPECT_EQ(log, (lines{"start audio", "start popups", "geometry audio", "geometry popups", "stop popups",
                        "stop audio"}));
}

TEST(component_list, a_removed_component_hears_nothing_more) {
  lines log;
  recording_component automap(log, "automap");
  recording_component group(log, "group");
  kesl_component_list list;
  list.add(automap);
  list.add(group);
  list.remove(automap);
  list.start_all();
  list.stop_all();
  EXPECT_EQ(log, (lines{"start group", "stop group"}));
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
