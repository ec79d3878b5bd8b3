/*
 * Checks the seedable generator type and the process-wide Random functions. It pins exact outputs
 * from the default state and after byte seeding, keeps rnd and fraction in range, and logs an
 * oversized range. It also checks the text and identifier alphabets and the secure variants.
 * Process-generator tests take a snapshot before and after a call and compare them with ==, so
 * each check depends on the state the earlier tests left behind.
 */
#include <set>
#include <string>

#include "core/random.h"
#include "core_utility_support.h"

using random_test = core_utility_test;

TEST_F(random_test, fresh_generator_follows_the_multiply_with_carry_step) {
  // Expected outputs computed independently from the fixed initial state.
  kesl_random_generator g;
  // These constants are fixed outputs of a freshly built generator, so any change to the initial
  // state or the step breaks them.
  EXPECT_EQ(g.step(), 0x0dadbb57u);
  EXPECT_EQ(g.step(), 0x4de78ef9u);
  EXPECT_EQ(g.step(), 0xc8770538u);

  kesl_random_generator seeded;
  const unsigned char seed[] = {1, 2, 3};
  seeded.seed_bytes(seed, 3);
  EXPECT_EQ(seeded.step(), 0x80bdbddcu);
  EXPECT_EQ(seeded.step(), 0xbc17a8c2u);

  kesl_random_generator small, large;
  EXPECT_EQ(small.rnd(6), 1);
  EXPECT_EQ(large.rnd(100000), 30432) << "ranges above 10000 combine two steps";
  kesl_random_generator texts;
  char text[9];
  texts.text(text, 8);
  EXPECT_STREQ(text, "19ps0ino");
}

TEST_F(random_test, rnd_of_one_or_less_returns_one_without_stepping) {
  kesl_random_generator g, reference;
  // One, zero and a negative range all give 1. Equality with an untouched generator afterwards
  // shows that no step was consumed.
  for (int n : {1, 0, -5}) EXPECT_EQ(g.rnd(n), 1);
  EXPECT_TRUE(g == reference);

  // If rnd(1) had stepped the process generator, its next step would differ from the next step of
  // the snapshot taken before the call.
  kesl_random_generator before = Random::snapshot();
  EXPECT_EQ(Random::rnd(1), 1);
  EXPECT_EQ(Random::step(), before.step()) << "the process generator did not advance";
}

TEST_F(random_test, results_stay_in_range_and_cover_it) {
  kesl_random_generator g;
  // The ranges straddle the 10000/10001 boundary and end at 1<<30, the largest range accepted
  // without a log entry.
  for (int n : {2, 6, 10000, 10001, 1 << 20, 1 << 30}) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      int r = g.rnd(n);
      ASSERT_GE(r, 1) << n;
      ASSERT_LE(r, n) << n;
      seen.insert(r);
    }
    // With 20000 draws, every value of a range of 6 or less should appear. Full coverage is
    // impossible for ranges like 1<<20, so more than 1000 distinct values is the test there.
    if (n <= 6) {
      EXPECT_EQ(static_cast<int>(seen.size()), n);
    } else {
      EXPECT_GT(seen.size(), 1000u) << n;
    }
  }
  for (int i = 0; i < 10000; ++i) {
    double f = g.fraction();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
}

TEST_F(random_test, too_large_a_range_is_reported_and_still_answered) {
  kesl_random_generator g;
  // 1073741825 is one above 1<<30. Only the lower bound of the answer is checked.
  int r = g.rnd((1 << 30) + 1);
  EXPECT_GE(r, 1);
  EXPECT_NE(log_text().find("kesl_core.sanity Error in Random::rnd(sint31 range), range 1073741825 was greater than "
                            "1<<30, probable negative input value."),
            std::string::npos)
      << log_text();
}

TEST_F(random_test, text_and_identifier_alphabets) {
  kesl_random_generator g;
  char text[2001];
  g.text(text, 2000);
  EXPECT_EQ(std::string(text).size(), 2000u);
  // The text alphabet has 32 characters: the digits and a through v.
  EXPECT_EQ(std::string(text).find_first_not_of("0123456789abcdefghijklmnopqrstuv"), std::string::npos);

  char id[2001];
  g.identifier(id, 2000);
  std::string ids = id;
  EXPECT_EQ(ids.size(), 2000u);
  // The identifier alphabet leaves out h, j and s, never puts two g's in a row, and still uses g
  // at least once in 2000 characters.
  EXPECT_EQ(ids.find_first_not_of("0123456789abcdefgiklmnopqrtuvwxyz"), std::string::npos) << "no h, j or s";
  EXPECT_EQ(ids.find("gg"), std::string::npos);
  EXPECT_NE(ids.find('g'), std::string::npos);
}

TEST_F(random_test, seeding_from_the_clock_changes_the_process_generator) {
  kesl_random_generator before = Random::snapshot();
  Random::seed_from_clock();
  // Seeding from the clock must leave the process state different from the snapshot.
  EXPECT_FALSE(Random::snapshot() == before);
}

TEST_F(random_test, secure_text_uses_the_same_alphabet) {
  char a[33], b[33];
  ASSERT_TRUE(kesl_secure_random_text(a, 32));
  ASSERT_TRUE(kesl_secure_random_text(b, 32));
  EXPECT_EQ(std::string(a).size(), 32u);
  EXPECT_EQ(std::string(a).find_first_not_of("0123456789abcdefghijklmnopqrstuv"), std::string::npos);
  // Two independent 32-character secure texts are expected to differ.
  EXPECT_STRNE(a, b);
}

TEST_F(random_test, secure_identifier_uses_the_identifier_alphabet_and_leaves_the_process_generator_alone) {
  const kesl_random_generator before = Random::snapshot();
  char id[2001];
  ASSERT_TRUE(kesl_secure_random_identifier(id, 2000));
  const std::string ids = id;
  EXPECT_EQ(ids.size(), 2000u);
  EXPECT_EQ(ids.find_first_not_of("0123456789abcdefgiklmnopqrtuvwxyz"), std::string::npos) << "no h, j or s";
  EXPECT_EQ(ids.find("gg"), std::string::npos);
  EXPECT_NE(ids.find('z'), std::string::npos);
  // The secure identifier must not draw from the process generator, so its snapshot is unchanged.
  EXPECT_TRUE(Random::snapshot() == before);
}
