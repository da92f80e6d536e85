# The one C++ standard of every compile: the host build and the fuzzers take
# it through CMake, the 16-bit compiles (VELDOR.COM, the core check) and the
# web page's em++ as the flag.
set(VELDOR_CXX_STANDARD 17)
set(VELDOR_CXX_STANDARD_FLAG -std=c++${VELDOR_CXX_STANDARD})
set(CMAKE_CXX_STANDARD ${VELDOR_CXX_STANDARD})
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
