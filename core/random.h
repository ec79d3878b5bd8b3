#pragma once
// Pseudo-random numbers: a lag-8 multiply-with-carry generator. Any code may
// keep a private instance (for repeatable pictures); the one process-wide
// instance behind Random is guarded by a mutex and seeded from the clocks at
// start-up. None of this is fit for secrets: kesl_secure_random_text is.

#include <cstdint>

class kesl_random_generator {
 public:
  kesl_random_generator();  // fixed initial state: every fresh instance repeats

  uint32_t step();
  // Mixes the bytes into the lag words, stepping eight times per byte.
  void seed_bytes(const unsigned char* bytes, int count);
  // 1 to n (n of 0 or below counts as 1); rnd(1) does not step.
  int rnd(int n);
  // n characters of "0"-"9", "a"-"v", then a terminator (dest holds n + 1).
  void text(char* dest, int n);
  // n identifier characters avoiding look-alike letters, then a terminator.
  void identifier(char* dest, int n);
  double fraction();  // [0, 1)

  bool operator==(const kesl_random_generator&) const = default;

 private:
  uint32_t lag_[8];
  uint32_t carry_;
  int index_ = 0;
};

// The process-wide generator.
class Random {
 public:
  static int rnd(int n);
  static void text(char* dest, int n);
  static void identifier(char* dest, int n);
  static double fraction();
  static uint32_t step();
  // Seeds from the microsecond clock and then the tick count.
  static void seed_from_clock();
  // A copy of the current state, for tests.
  static kesl_random_generator snapshot();
};

// n characters of "0"-"9", "a"-"v" from the system's secure random source,
// then a terminator (dest holds n + 1). Returns false when the source failed.
bool kesl_secure_random_text(char* dest, int n);

// n identifier characters (the alphabet of kesl_random_generator::identifier)
// from the system's secure random source, then a terminator. Returns false
// (and leaves an empty text) when the source failed.
bool kesl_secure_random_identifier(char* dest, int n);
