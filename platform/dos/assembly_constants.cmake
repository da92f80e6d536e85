# Writes the named constants of C++ headers as an include for an assembler,
# so that the program's assembly takes its DOS call numbers and errorlevels
# from the headers that the C++ code and the tests take them from:
#   cmake -DHEADERS=a.h;b.h -DOUTPUT=file -DDIALECT=nasm|gas -P assembly_constants.cmake
# Every line `constexpr uint8_t kName = value;` (or uint16_t) becomes
# `kName equ value` for nasm, `kName = value` for GNU as.
set(names)
foreach(header ${HEADERS})
  get_filename_component(name ${header} NAME)
  list(APPEND names ${name})
endforeach()
list(JOIN names ", " names)
set(text "; Written by the build from ${names}: change those, not this.\n")
if(DIALECT STREQUAL "gas")
  set(text "// Written by the build from ${names}: change those, not this.\n")
endif()
foreach(header ${HEADERS})
  file(STRINGS ${header} lines REGEX "^constexpr uint(8|16)_t k[A-Za-z0-9]+ = [^;]+;")
  foreach(line ${lines})
    string(REGEX REPLACE "^constexpr uint(8|16)_t (k[A-Za-z0-9]+) = ([^;]+);.*$" "\\2;\\3" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 value)
    if(DIALECT STREQUAL "nasm")
      string(APPEND text "${name} equ ${value}\n")
    else()
      string(APPEND text "${name} = ${value}\n")
    endif()
  endforeach()
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
