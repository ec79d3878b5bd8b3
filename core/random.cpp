/*
 * Implements a lag-8 multiply-with-carry generator. Each step multiplies one of eight lag words by
 * a fixed multiplier and adds the carry. It keeps the low 32 bits as both output and new lag word,
 * and keeps 30 bits of the high half as the next carry, moving round the lag words in turn. Random
 * wraps one such generator behind a mutex. The secure functions draw from OpenSSL's RAND_bytes
 * instead and map those bytes onto the same alphabets.
 */
#include "core/random.h"

#include <openssl/rand.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "core/clock.h"
#include "core/log.h"

namespace {

constexpr uint64_t multiplier = 809430660;
constexpr uint32_t carry_mask = 0x3FFFFFFF;  // bits 32 to 61 of the product

char symbol_of(unsigned value) {  // 0 to 31
  return value < 10 ? static_cast<char>('0' + value) : static_cast<char>('a' + value - 10);
}

// One identifier character from a 32-bit random word (its upper half is used).
char identifier_symbol(uint32_t word, char previous) {
  // The upper 16 bits are scaled into 0 to 35 without division; for example, an upper half of
  // 32768 gives 32768 * 36 / 65536 = 18, which is the letter 'i'.
  unsigned d = static_cast<unsigned>(((static_cast<uint64_t>(word >> 16)) * 36) >> 16);
  if (d < 10) return static_cast<char>('0' + d);
  char c = static_cast<char>('a' + d - 10);
  // Letters easily misread are moved aside, and "g" is never doubled.
  if (c == 'h') c = 'i';
  else if (c == 'j') c = 'k';
  else if (c == 's') c = 't';
  else if (c == 'g' && previous == 'g') c = 'l';
  // Because of the remapping, 'h', 'j' and 's' never appear, while 'i', 'k' and 't' are about
  // twice as likely as the other letters.
  return c;
}

}  // namespace

kesl_random_generator::kesl_random_generator()
    : lag_{0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u},
      carry_(0x0F6D2C3Bu & carry_mask) {}

uint32_t kesl_random_generator::step() {
  uint64_t t = multiplier * lag_[index_] + carry_;
  uint32_t output = static_cast<uint32_t>(t);
  lag_[index_] = output;
  carry_ = static_cast<uint32_t>(t >> 32) & carry_mask;
  index_ = (index_ + 1) & 7;
  return output;
}

void kesl_random_generator::seed_bytes(const unsigned char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t x = bytes[i];
    for (int k = 0; k < 8; ++k) {
      // A small linear congruential chain started from the byte gives a different value to xor
      // into each lag word. The eight steps that follow then stir the change through the state.
      x = 1664525u * x + 1013904223u;
      lag_[k] ^= x;
    }
    for (int k = 0; k < 8; ++k) step();
  }
}

int kesl_random_generator::rnd(int n) {
  if (n <= 1) return 1;
  // A range that is too large is reported but still used.
  if (n > (1 << 30)) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Error in Random::rnd(sint31 range), range %u was greater than 1<<30, probable negative input value.",
                  static_cast<unsigned>(n));
    library_code_notify(message, KESL_SANITY, KESL_MOD_CORE);
  }
  uint32_t w = step();
  // Small ranges use only the top 16 bits: for n = 6, an upper half of 0 gives 1, and 65535 gives
  // 6 * 65535 / 65536 + 1 = 6.
  if (n <= 10000) return static_cast<int>((static_cast<uint64_t>(n) * (w >> 16)) / 65536 + 1);
  uint32_t v = step();
  // Larger ranges take a second step, scale a 32-bit value by n and keep the high half: for n =
  // 100000 and a combined value of 2^31, the result is 50001.
  uint64_t combined = (w >> 16) ^ v;
  return static_cast<int>(1 + ((combined * static_cast<uint64_t>(n)) >> 32));
}

void kesl_random_generator::text(char* dest, int n) {
  if (!dest) return;
  int i = 0;
  for (; i < n; ++i) dest[i] = symbol_of(step() >> 27);
  dest[i] = '\0';
}

void kesl_random_generator::identifier(char* dest, int n) {
  if (!dest) return;
  char previous = '\0';
  int i = 0;
  for (; i < n; ++i) previous = dest[i] = identifier_symbol(step(), previous);
  dest[i] = '\0';
}

// The top 31 bits divided by 2^31 give a value below 1.
double kesl_random_generator::fraction() { return static_cast<double>(step() >> 1) / 2147483648.0; }

namespace {

std::mutex process_lock;
kesl_random_generator& process_generator() {
  static kesl_random_generator instance;
  return instance;
}

}  // namespace

int Random::rnd(int n) {
  std::lock_guard<std::mutex> guard(process_lock);
  return process_generator().rnd(n);
}

void Random::text(char* dest, int n) {
  std::lock_guard<std::mutex> guard(process_lock);
  process_generator().text(dest, n);
}

void Random::identifier(char* dest, int n) {
  std::lock_guard<std::mutex> guard(process_lock);
  process_generator().identifier(dest, n);
}

double Random::fraction() {
  std::lock_guard<std::mutex> guard(process_lock);
  return process_generator().fraction();
}

uint32_t Random::step() {
  std::lock_guard<std::mutex> guard(process_lock);
  return process_generator().step();
}

void Random::seed_from_clock() {
  unsigned char bytes[16] = {};
  uint64_t micro = static_cast<uint64_t>(kesl_clock_us());
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(micro >> (8 * i));
  unsigned char tick_bytes[16] = {};
  uint32_t tick = static_cast<uint32_t>(kesl_tick_ms());
  for (int i = 0; i < 4; ++i) tick_bytes[i] = static_cast<unsigned char>(tick >> (8 * i));
  std::lock_guard<std::mutex> guard(process_lock);
  process_generator().seed_bytes(bytes, 16);
  process_generator().seed_bytes(tick_bytes, 16);
}

kesl_random_generator Random::snapshot() {
  std::lock_guard<std::mutex> guard(process_lock);
  // The copy is made under the lock, so it reflects a state between two complete calls.
  return process_generator();
}

bool kesl_secure_random_text(char* dest, int n) {
  if (!dest || n < 0) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(n) + 1);
  // For n of 0 no source is read, and an empty text is returned with true.
  if (n > 0 && RAND_bytes(bytes.data(), n) != 1) {
    dest[0] = '\0';
    return false;
  }
  for (int i = 0; i < n; ++i) dest[i] = symbol_of(bytes[i] & 31u);  // 256 is a multiple of 32: no bias
  dest[n] = '\0';
  return true;
}

bool kesl_secure_random_identifier(char* dest, int n) {
  if (!dest || n < 0) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(n) * 2 + 1);
  if (n > 0 && RAND_bytes(bytes.data(), n * 2) != 1) {
    dest[0] = '\0';
    return false;
  }
  char previous = '\0';
  for (int i = 0; i < n; ++i) {
    // Two random bytes fill the upper half of a word, which is the only part identifier_symbol
    // reads.
    const uint32_t upper = static_cast<uint32_t>(bytes[2 * i]) << 24 | static_cast<uint32_t>(bytes[2 * i + 1]) << 16;
    previous = dest[i] = identifier_symbol(upper, previous);
  }
  dest[n] = '\0';
  return true;
}
