# veldor-sim: VELDOR on the simulated PC, shown in a Linux terminal.
# Debian's libtomlplusplus-dev ships a CMake package; pkg-config is the
# fallback for installs without one.
find_package(tomlplusplus CONFIG QUIET)
if(TARGET tomlplusplus::tomlplusplus)
  set(VELDOR_TOML_TARGET tomlplusplus::tomlplusplus)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TOMLPLUSPLUS REQUIRED IMPORTED_TARGET tomlplusplus)
  set(VELDOR_TOML_TARGET PkgConfig::TOMLPLUSPLUS)
endif()
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

# All of veldor-sim but the program's entry, which the runner calls: the
# tests link it once more with a stand-in program of their own.
add_library(veldor_sim_front OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_escapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ending_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psf_font_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dumps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/word_wrap.cpp
  ${VELDOR_HOST_SHARED_SOURCES})
target_link_libraries(veldor_sim_front PUBLIC veldor_runner ${VELDOR_TOML_TARGET} PNG::PNG ZLIB::ZLIB)
target_compile_definitions(veldor_sim_front PRIVATE
  VELDOR_SIM_FONT="${VELDOR_SCREEN_FONT}"
  VELDOR_SIM_MACHINES="${PROJECT_SOURCE_DIR}/machines")
add_executable(veldor-sim)
target_link_libraries(veldor-sim PRIVATE veldor_sim_front)
