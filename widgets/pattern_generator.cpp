/*
 * A lag-8 multiply-with-carry generator. Each step multiplies the current lag word by a constant,
 * adds the carry, keeps the low 32 bits as both the output and the new lag word, takes the masked
 * high bits as the next carry, and moves on to the next of the eight slots. reset restores fixed
 * start words; seed mixes a value into them and then throws away eight outputs.
 */
#include "widgets/pattern_generator.h"

namespace {
constexpr uint64_t multiplier = 809430660;
constexpr uint32_t carry_mask = 0x3FFFFFFF;  // bits 32 to 61 of the product
constexpr uint32_t start_lag[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                   0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
constexpr uint32_t start_carry = 0x0F6D2C3Bu & carry_mask;
}  // namespace

void kesl_pattern_generator::reset() {
  for (int i = 0; i < 8; ++i) lag_[i] = start_lag[i];
  carry_ = start_carry;
  index_ = 0;
}

void kesl_pattern_generator::seed(uint32_t value) {
  uint32_t x = value;
  for (int k = 0; k < 8; ++k) {
    x = 1664525u * x + 1013904223u;
    lag_[k] ^= x;
  }
  for (int k = 0; k < 8; ++k) step();
}

uint32_t kesl_pattern_generator::step() {
  // The multiplier is below 2^30 and a lag word below 2^32, so the product plus the carry fits 64
  // bits.
  const uint64_t t = multiplier * lag_[index_] + carry_;
  const uint32_t output = static_cast<uint32_t>(t);
  lag_[index_] = output;
  carry_ = static_cast<uint32_t>(t >> 32) & carry_mask;
  // The mask cycles the index through 0..7.
  index_ = (index_ + 1) & 7;
  return output;
}

kesl_pattern_generator& kesl_background_pattern_generator() {
  static kesl_pattern_generator generator;
  return generator;
}
