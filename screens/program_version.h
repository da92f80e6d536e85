// The project's version, which the build hands to every compile: the notice
// and the closing screen both give it.
#pragma once

#ifndef VELDOR_VERSION
#error "VELDOR_VERSION is not defined: build through CMake"
#endif
