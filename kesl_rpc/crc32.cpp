#include "kesl_rpc/crc32.h"

#include <zlib.h>

uint32_t kesl_crc32(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return 0;
  return static_cast<uint32_t>(crc32_z(0L, static_cast<const Bytef*>(data), size));
}
