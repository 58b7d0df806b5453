#pragma once

#include <cstdint>

// Results of module operations. Operations answer these instead of throwing.
constexpr std::uint32_t RESULT_UNKNOWN_NAME = 0x10001;
constexpr std::uint32_t RESULT_FAIL = 0x10003;
constexpr std::uint32_t RESULT_OK = 0x10004;
