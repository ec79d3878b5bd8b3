#pragma once
// CRC-32 as used by Ethernet and zlib (reflected 0x04C11DB7, initial value
// and final exclusive-or 0xFFFFFFFF): "123456789" gives 0xCBF43926, the
// empty input 0.

#include <cstddef>
#include <cstdint>

uint32_t kesl_crc32(const void* data, std::size_t size);
