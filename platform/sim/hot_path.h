// The simulated PC's hot path: the functions that every simulated port access
// passes through. A single poll can make 2^32 of them, so they are compiled
// without the sanitizers, which would otherwise check each one and make such
// a run much longer still (bash tools/bench.sh prints how fast the bus reads).
#pragma once

#define VELDOR_SIM_HOT __attribute__((no_sanitize("address", "undefined")))
