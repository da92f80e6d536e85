# veldor-sim: VELDOR on the simulated PC, shown in a Linux terminal.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOMLPLUSPLUS REQUIRED IMPORTED_TARGET tomlplusplus)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

add_executable(veldor-sim
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_escapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_page_437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_look.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psf_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dumps.cpp)
target_link_libraries(veldor-sim PRIVATE veldor_runner PkgConfig::TOMLPLUSPLUS PNG::PNG ZLIB::ZLIB)
target_compile_definitions(veldor-sim PRIVATE
  VELDOR_SIM_FONT="/usr/share/consolefonts/default8x16.psf.gz")
