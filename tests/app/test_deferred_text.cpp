/*
 * Checks a bounded text buffer that collects text until it is shown. It is pending while it holds
 * text, appends stop at 5999 characters, and clear makes it empty and ready again. A null append
 * is stored as "(null)".
 */
#include "app/deferred_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(deferred_text, collects_text_until_it_is_shown) {
  auto buffer = std::make_unique<kesl_deferred_text>();
  EXPECT_FALSE(buffer->pending());
  buffer->append("\nSorry, ");
  buffer->append("but no.\n");
  EXPECT_TRUE(buffer->pending());
  EXPECT_STREQ(buffer->text(), "\nSorry, but no.\n");
  buffer->clear();
  EXPECT_FALSE(buffer->pending());
  EXPECT_EQ(buffer->length(), 0);
  EXPECT_STREQ(buffer->text(), "");
}

TEST(deferred_text, text_beyond_5999_characters_is_lost) {
  auto buffer = std::make_unique<kesl_deferred_text>();
  buffer->append(std::string(5990, 'a').c_str());
  // 5990 characters are already held, so only 9 of these 13 fit before the 5999 limit.
  buffer->append("0123456789ABC");  // only "012345678" fits
  EXPECT_EQ(buffer->length(), 5999);
  EXPECT_EQ(std::string(buffer->text()), std::string(5990, 'a') + "012345678");
  // Once full, further text is dropped, but the buffer stays pending.
  buffer->append("more");
  EXPECT_EQ(buffer->length(), 5999);
  EXPECT_TRUE(buffer->pending());

  buffer->clear();  // after showing, the buffer takes text again
  buffer->append("next");
  EXPECT_STREQ(buffer->text(), "next");
}

TEST(deferred_text, a_null_text_shows_as_null) {
  auto buffer = std::make_unique<kesl_deferred_text>();
  // Appending null stores the text "(null)" rather than failing.
  buffer->append(nullptr);
  EXPECT_STREQ(buffer->text(), "(null)");
}
