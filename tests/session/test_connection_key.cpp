// The client's own key for the game connection: loaded at the first
// connection attempt, from keys/client.key in the configuration directory
// when present, else the built-in key; a failed load keeps nothing, so the
// next attempt tries again.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_directory.h"
#include "connection_fixtures.h"
#include "kesl_rpc/rk_keys.h"
#include "session/connection_key.h"

namespace {

TEST(ConnectionKey, AFailedLoadIsRetriedAndASuccessfulOneKept) {
  char base[] = "/tmp/vellmoor_connection_key_XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  setenv("APPDATA", base, 1);
  kesl_client_forget_config_directory();
  ASSERT_TRUE(kesl_client_set_up_config_directory("Vellmoor"));
  std::string keys = std::string(kesl_client_get_config_directory()) + "/keys";
  ASSERT_EQ(mkdir(keys.c_str(), 0700), 0);
  std::string key_file = keys + "/client.key";

  // A key file that is there but unusable is an error, not a silent fallback.
  FILE* file = std::fopen(key_file.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("0:not-a-key:x:AAAA:", file);
  std::fclose(file);
  {
    log_capture log(1);
    EXPECT_EQ(kesl_game_connection_client_key(), nullptr);
    EXPECT_TRUE(log.contains("unable to load the client key"));
  }

  // The player removes the bad file: the next attempt loads the built-in key.
  ASSERT_EQ(std::remove(key_file.c_str()), 0);
  const kesl_rk* key = kesl_game_connection_client_key();
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->has_private_key());
  // Kept from then on, even if the file turns bad again.
  file = std::fopen(key_file.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("garbage", file);
  std::fclose(file);
  EXPECT_EQ(kesl_game_connection_client_key(), key);

  std::string directory = kesl_client_get_config_directory();
  std::remove(key_file.c_str());
  rmdir(keys.c_str());
  rmdir(directory.c_str());
  rmdir(base);
  kesl_client_forget_config_directory();
}

}  // namespace
