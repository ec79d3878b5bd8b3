/*
 * Checks how GL attribute lists are built from one candidate of sample buffers, supersample count
 * and depth bits. It also checks how autodetection offers each candidate list to a caller-supplied
 * predicate and keeps the first one accepted, logging a line per candidate only at a verbose
 * level. Local helpers read the zero-terminated lists back.
 */
#include "app/gl_config_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/log_capture.h"

namespace {

// The expected lists show the order: two leading flags, then sample buffers, supersample count and
// depth, so each number in a list reads directly as a code or a value.
constexpr kesl_gl_attribute_codes codes{1, 2, 3, 4, 5};

std::vector<int> as_vector(const int* list) {
  std::vector<int> out;
  while (*list != 0) out.push_back(*list++);
  return out;
}

// Finds a value in a zero-terminated attribute list; -1 when absent.
int value_of(const int* list, int code) {
  // Starts at index 2 because the two leading flags carry no value; after them the list is
  // code-value pairs up to the zero terminator.
  for (int i = 2; list[i] != 0; i += 2) {
    if (list[i] == code) return list[i + 1];
  }
  return -1;
}

}  // namespace

TEST(gl_config_probe, builds_rgba_double_buffer_then_the_non_zero_values) {
  kesl_gl_attribute_list list;
  EXPECT_EQ(kesl_build_gl_attributes(codes, {1, 9, 32}, &list), 8);
  EXPECT_EQ(as_vector(list.data()), (std::vector<int>{1, 2, 3, 1, 4, 9, 5, 32}));
  // A zero value drops its whole pair, so {1, 0, 24} loses the supersample pair: two flags plus
  // two pairs make 6 entries.
  EXPECT_EQ(kesl_build_gl_attributes(codes, {1, 0, 24}, &list), 6);
  EXPECT_EQ(as_vector(list.data()), (std::vector<int>{1, 2, 3, 1, 5, 24}));
  EXPECT_EQ(kesl_build_gl_attributes(codes, {0, 0, 0}, &list), 2);
  EXPECT_EQ(as_vector(list.data()), (std::vector<int>{1, 2}));
}

TEST(gl_config_probe, tries_every_set_and_prefers_the_first_supported) {
  log_capture log(3);
  int tried = 0;
  kesl_gl_attribute_list preferred;
  // A display without multisampling that offers 24 or 16 depth bits.
  auto supported = [&](const int* list) {
    tried++;
    int depth = value_of(list, 5);
    // Zero sample buffers leave no pair in the list, so an absent code 3 stands for a set without
    // multisampling.
    return value_of(list, 3) == -1 && (depth == 24 || depth == 16);
  };
  EXPECT_TRUE(autodetect_gl_config(codes, supported, &preferred));
  // Every set is tried even after a success: 11 fail and 2 pass, the depth 24 and depth 16 sets
  // without multisampling.
  EXPECT_EQ(tried, 13);
  EXPECT_EQ(as_vector(preferred.data()), (std::vector<int>{1, 2, 5, 24}));
  EXPECT_TRUE(log.contains(
      "autodetect_gl_config() - success for sample buffers 0, supersample count 0, depth buffer 24. (preferred)\n"));
  EXPECT_TRUE(log.contains("autodetect_gl_config() - success for sample buffers 0, supersample count 0, depth buffer 16.\n"));
  EXPECT_TRUE(log.contains("autodetect_gl_config() - failure for sample buffers 1, supersample count 9, depth buffer 32.\n"));
  EXPECT_EQ(log.count("(preferred)"), 1);
  EXPECT_EQ(log.count("failure for"), 11);
}

TEST(gl_config_probe, reports_when_nothing_is_supported) {
  log_capture log(1);
  kesl_gl_attribute_list preferred;
  preferred.fill(7);
  EXPECT_FALSE(autodetect_gl_config(codes, [](const int*) { return false; }, &preferred));
  // With nothing supported the first entry is zeroed, so the output reads as an empty terminated
  // list rather than the filler values.
  EXPECT_EQ(preferred[0], 0);
  EXPECT_TRUE(log.contains("Error in autodetect_gl_config() - no valid configurations found.\n"));
  EXPECT_FALSE(log.contains("failure for"));  // per-set lines are verbose only
}
