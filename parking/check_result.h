#pragma once

// Whether the drive reported the seek done without error; when not, the
// cause is in error_code.
bool check_result();
