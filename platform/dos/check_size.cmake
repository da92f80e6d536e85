# Fails the build when a .COM file outgrows its budget: cmake -DFILE=... -DMAX_SIZE=... -P
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
if(size GREATER MAX_SIZE)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${name} is ${size} bytes, more than its budget of ${MAX_SIZE}")
endif()
message(STATUS "${name}: ${size} bytes (budget ${MAX_SIZE})")
