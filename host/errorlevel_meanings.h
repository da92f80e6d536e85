// What each of the program's exit statuses (its DOS errorlevel) tells: the
// one text that veldor-sim's help and the web page both give.
#pragma once

#include <stddef.h>

struct ErrorlevelMeaning {
  int status;
  const char* meaning;
};

extern const ErrorlevelMeaning kErrorlevelMeanings[];
extern const size_t kErrorlevelMeaningCount;

// The meaning of `status`, or nullptr when it is none of the program's.
const char* errorlevel_meaning(int status);
