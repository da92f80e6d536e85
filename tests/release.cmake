# The release: VELDOR.ZIP and VELDOR.IMG hold what they must, the manual holds
# to the program (its table of arguments is run on veldor-sim), both come out
# the same from every build, and the floppy runs in DOSBox.
if(TARGET release)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(release_tests package floppy manual reproducible check_value)
  if(TARGET veldor_screen_dump)
    list(APPEND release_tests dosbox_floppy)
  endif()
  set(release_arguments
    --build ${CMAKE_BINARY_DIR} --source ${PROJECT_SOURCE_DIR}
    --version ${PROJECT_VERSION} --date ${VELDOR_RELEASE_DATE}
    --cmake ${CMAKE_COMMAND})
  if(TARGET veldor-sim)
    list(APPEND release_arguments --sim $<TARGET_FILE:veldor-sim>)
    list(APPEND release_tests manual_examples version)
  endif()
  foreach(name ${release_tests})
    add_test(NAME release.${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/release/${name}_test.py
              ${release_arguments})
    set_tests_properties(release.${name} PROPERTIES LABELS release TIMEOUT 300)
  endforeach()
endif()
