#pragma once

#include <stdint.h>

// 0 when the drive reported the seek done without error, 1 otherwise with the
// cause in error_code.
uint16_t check_result();
