# veldor_add_dos_program(<target> OUTPUT <file.COM> MAX_SIZE <bytes> [PACKED] SOURCES ...)
#
# Builds a DOS .COM program on the DOS platform of this folder: the given C++
# and GNU assembler sources together with the DOS start-up and services and the
# platform code that every target shares, compiled with the host g++ for real
# mode on a 386, linked by GNU ld (through g++, so that the link-time optimiser
# sees the whole program) at origin 0x100 into ELF and flattened with objcopy.
# The build fails when the file grows beyond MAX_SIZE bytes.
#
# PACKED: the file holds the program packed. The linked program (<stem>.elf,
# its map <stem>.map) is flattened from its start-up on (<stem>.image), packed
# by veldor_pack_program into <stem>.packed.S, and linked with the file's
# check of itself (self_check.asm, nasm), the processor check and the
# unpacker of unpack_program.S into the file (<stem>.file.elf, com_file.ld):
# self-check, processor check, unpacker, their texts, the pieces, the check
# value. The flat file then gets its mark, its size and its check value
# (tools/build/check_value.py).
#
# The assembly takes the DOS call numbers and the errorlevels from the C++
# headers that hold them, written for each assembler into
# <build>/dos/generated/ when CMake runs (assembly_constants.cmake).

include(${PROJECT_SOURCE_DIR}/cmake/real_mode_flags.cmake)

# GNU's compiler and linker: the link-time optimiser of the .COM link needs
# them. The configured compiler when it is g++, else g++ from the path.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELDOR_DOS_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "g++ that builds VELDOR.COM")
else()
  find_program(VELDOR_DOS_CXX NAMES g++-12 g++ REQUIRED)
endif()
find_program(VELDOR_DOS_OBJCOPY NAMES objcopy REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VELDOR_NASM nasm REQUIRED)

set(VELDOR_DOS_GENERATED_DIR ${CMAKE_BINARY_DIR}/dos/generated CACHE INTERNAL "")
set(constant_headers ${PROJECT_SOURCE_DIR}/run/exit_status.h ${PROJECT_SOURCE_DIR}/platform/dos_calls.h)
foreach(dialect_file nasm:dos_constants.inc gas:dos_constants.s)
  string(REPLACE ":" ";" dialect_file ${dialect_file})
  list(GET dialect_file 0 dialect)
  list(GET dialect_file 1 file)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DHEADERS=${constant_headers}"
                          -DOUTPUT=${VELDOR_DOS_GENERATED_DIR}/${file} -DDIALECT=${dialect}
                          -P ${CMAKE_CURRENT_LIST_DIR}/assembly_constants.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${constant_headers} ${CMAKE_CURRENT_LIST_DIR}/assembly_constants.cmake)
# For GNU as through the preprocessor, and for nasm.
set(VELDOR_DOS_ASSEMBLY_INCLUDE -I${VELDOR_DOS_GENERATED_DIR} CACHE INTERNAL "")

function(veldor_add_dos_program target)
  cmake_parse_arguments(PARSE_ARGV 1 DOS "PACKED" "OUTPUT;MAX_SIZE" "SOURCES")
  set(platform_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  # The shared real-mode flags, plus link-time optimisation: the whole
  # program is optimised for size at the link. -Oz (after the shared -Os, so
  # it wins) weighs bytes over speed everywhere; the run's time goes to the
  # drives and the BIOS, not to this code. Small functions stay calls: in
  # real mode an inlined copy is larger than the 6-byte call it replaces.
  set(common_flags ${VELDOR_REAL_MODE_ASM_FLAGS} ${VELDOR_DOS_ASSEMBLY_INCLUDE})
  set(cxx_flags ${VELDOR_REAL_MODE_CXX_FLAGS} -Oz -fno-inline-small-functions -flto)

  set(object_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.objects)
  set(objects)
  foreach(source ${DOS_SOURCES} ${VELDOR_DOS_PLATFORM_SOURCES} ${VELDOR_PLATFORM_SHARED_SOURCES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" stem ${relative})
    set(object ${object_dir}/${stem}.o)
    if(source MATCHES "\\.S$")
      set(flags ${common_flags})
    else()
      set(flags ${cxx_flags})
    endif()
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${VELDOR_DOS_CXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for DOS"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  get_filename_component(output_dir ${DOS_OUTPUT} DIRECTORY)
  get_filename_component(output_stem ${DOS_OUTPUT} NAME_WLE)
  set(elf ${output_dir}/${output_stem}.elf)
  set(linker_script ${platform_dir}/com_program.ld)
  # Linked to ELF first: --oformat binary would keep the sections that
  # --gc-sections drops.
  set(link_program
    COMMAND ${VELDOR_DOS_CXX} ${cxx_flags} -nostdlib -static -no-pie
            -Wl,--gc-sections,--no-warn-rwx-segments,--build-id=none
            -Wl,-Map=${output_dir}/${output_stem}.map -T ${linker_script}
            -o ${elf} ${objects})
  set(check_size
    COMMAND ${CMAKE_COMMAND} -DFILE=${DOS_OUTPUT} -DMAX_SIZE=${DOS_MAX_SIZE}
            -P ${platform_dir}/check_size.cmake)
  if(NOT DOS_PACKED)
    add_custom_command(
      OUTPUT ${DOS_OUTPUT} ${elf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      ${link_program}
      COMMAND ${VELDOR_DOS_OBJCOPY} -O binary ${elf} ${DOS_OUTPUT}
      ${check_size}
      DEPENDS ${objects} ${linker_script} ${platform_dir}/check_size.cmake
      COMMENT "Linking ${DOS_OUTPUT}"
      VERBATIM)
  else()
    set(image ${output_dir}/${output_stem}.image)
    set(packed_source ${output_dir}/${output_stem}.packed.S)
    set(packed_object ${object_dir}/packed_program.o)
    set(unpacker_source ${platform_dir}/unpack_program.S)
    set(unpacker_object ${object_dir}/unpack_program.o)
    set(self_check_source ${platform_dir}/self_check.asm)
    set(self_check_object ${object_dir}/self_check.o)
    set(check_value_tool ${PROJECT_SOURCE_DIR}/tools/build/check_value.py)
    set(check_object ${object_dir}/platform_dos_processor_check.S.o)
    set(file_elf ${output_dir}/${output_stem}.file.elf)
    set(file_script ${platform_dir}/com_file.ld)
    add_custom_command(
      OUTPUT ${elf} ${image}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      ${link_program}
      COMMAND ${VELDOR_DOS_OBJCOPY} -O binary -R .processor_check ${elf} ${image}
      DEPENDS ${objects} ${linker_script}
      COMMENT "Linking ${elf}"
      VERBATIM)
    add_custom_command(
      OUTPUT ${DOS_OUTPUT} ${file_elf} ${packed_source}
      COMMAND veldor_pack_program ${image} ${packed_source}
      COMMAND ${VELDOR_DOS_CXX} ${common_flags} -c ${packed_source} -o ${packed_object}
      COMMAND ${VELDOR_DOS_CXX} ${common_flags} -c ${unpacker_source} -o ${unpacker_object}
      COMMAND ${VELDOR_NASM} -f elf32 -w-gnu-elf-extensions -I ${PROJECT_SOURCE_DIR}/
              -I ${VELDOR_DOS_GENERATED_DIR}/ -o ${self_check_object} ${self_check_source}
      COMMAND ${VELDOR_DOS_CXX} -m16 -nostdlib -static -no-pie
              -Wl,--no-warn-rwx-segments,--build-id=none -T ${file_script}
              -o ${file_elf} ${self_check_object} ${check_object} ${unpacker_object}
              ${packed_object}
      COMMAND ${VELDOR_DOS_OBJCOPY} -O binary ${file_elf} ${DOS_OUTPUT}
      COMMAND ${Python3_EXECUTABLE} ${check_value_tool} --program ${DOS_OUTPUT}
      ${check_size}
      DEPENDS ${image} ${check_object} ${unpacker_source} ${self_check_source}
              ${platform_dir}/crc32.inc ${platform_dir}/program_head.inc
              ${PROJECT_SOURCE_DIR}/platform/damaged_message.inc
              ${VELDOR_DOS_GENERATED_DIR}/dos_constants.inc ${check_value_tool}
              ${file_script} veldor_pack_program ${platform_dir}/check_size.cmake
      COMMENT "Packing ${DOS_OUTPUT}"
      VERBATIM)
  endif()
  add_custom_target(${target} ALL DEPENDS ${DOS_OUTPUT})
endfunction()
