# veldor_add_dos_program(<target> OUTPUT <file.COM> MAX_SIZE <bytes> [PACKED]
#                        SOURCES ... [ASSEMBLY ...])
#
# Builds a DOS .COM program on the DOS platform of this folder. Its C++
# sources, with the DOS platform's and the platform code that every target
# shares, are compiled by clang for the MSP430 (cmake/msp430_flags.cmake; the
# core's objects are the ones core_check makes) and linked by ld.lld; its
# 8086 sources (nasm, `cpu 8086`) with the start-up, the interpreter and the
# native operations by GNU ld. link_program.py puts both parts in one
# segment from offset 100h on (<stem>.elf and <stem>.msp430.elf, their maps
# <stem>.map and <stem>.msp430.map) and writes the program's flat image
# (<stem>.image). The build fails when the file grows beyond MAX_SIZE bytes.
#
# Without PACKED the image is the file. PACKED: the file holds the program
# packed. veldor_pack_program packs the image into <stem>.packed.S, linked
# with the file's check of itself (self_check.asm) and the unpacker
# (unpack_program.asm) into the file (<stem>.file.elf, com_file.ld): the
# self-check, the unpacker, their texts, the pieces, the check value. The
# flat file then gets its mark, its size and its check value
# (tools/build/check_value.py).

find_program(VELDOR_LLD NAMES ld.lld-14 ld.lld REQUIRED)
find_program(VELDOR_LD NAMES ld REQUIRED)
find_program(VELDOR_LLVM_NM NAMES llvm-nm-14 llvm-nm REQUIRED)
find_program(VELDOR_LLVM_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)
find_program(VELDOR_NASM nasm REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VELDOR_DOS_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "the build's Python, for every folder")

# What the assembly takes from the C++ headers, written for each assembler
# into <build>/dos/generated/ when CMake runs (assembly_constants.cmake,
# native_table.py): the DOS call numbers and the errorlevels, the pictures'
# format, and the native operations by number.
set(VELDOR_DOS_GENERATED_DIR ${CMAKE_BINARY_DIR}/dos/generated CACHE INTERNAL "")
set(constant_headers ${PROJECT_SOURCE_DIR}/run/exit_status.h ${PROJECT_SOURCE_DIR}/platform/dos_calls.h)
foreach(generated "nasm:dos_constants.inc:${constant_headers}"
                  "nasm:packing_codes.inc:${PROJECT_SOURCE_DIR}/packing/packing_codes.h")
  string(REPLACE ":" ";" generated "${generated}")
  list(POP_FRONT generated dialect file)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DHEADERS=${generated}"
                          -DOUTPUT=${VELDOR_DOS_GENERATED_DIR}/${file} -DDIALECT=${dialect}
                          -P ${CMAKE_CURRENT_LIST_DIR}/assembly_constants.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/native_table.py
                        --header ${CMAKE_CURRENT_LIST_DIR}/native_operations.h
                        --output ${VELDOR_DOS_GENERATED_DIR}/native_table.inc
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${constant_headers} ${PROJECT_SOURCE_DIR}/packing/packing_codes.h
             ${CMAKE_CURRENT_LIST_DIR}/assembly_constants.cmake
             ${CMAKE_CURRENT_LIST_DIR}/native_operations.h ${CMAKE_CURRENT_LIST_DIR}/native_table.py)

# An 8086 source assembled into `object_var`: nasm refuses any instruction
# after the 8086's.
function(veldor_assemble_8086 source object)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  get_filename_component(object_dir ${object} DIRECTORY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
    COMMAND ${VELDOR_NASM} -f elf32 -Werror -w-gnu-elf-extensions -I${VELDOR_DOS_GENERATED_DIR}/
            -I${PROJECT_SOURCE_DIR}/ -MD ${object}.d -o ${object} ${source}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Assembling ${relative} for the 8086"
    VERBATIM)
endfunction()

function(veldor_add_dos_program target)
  cmake_parse_arguments(PARSE_ARGV 1 DOS "PACKED" "OUTPUT;MAX_SIZE" "SOURCES;ASSEMBLY")
  set(platform_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(object_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.objects)

  set(objects_msp430)
  foreach(source ${DOS_SOURCES} ${VELDOR_DOS_PLATFORM_SOURCES} ${VELDOR_PLATFORM_SHARED_SOURCES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" stem ${relative})
    if(source IN_LIST VELDOR_CORE_SOURCES OR source IN_LIST VELDOR_PLATFORM_SHARED_SOURCES)
      # Compiled once, by core_check.
      list(APPEND objects_msp430 ${VELDOR_MSP430_OBJECT_DIR}/${stem}.o)
      continue()
    endif()
    set(object ${object_dir}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${VELDOR_MSP430_CXX} ${VELDOR_MSP430_CXX_FLAGS} -MD -MF ${object}.d
              -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for the MSP430"
      VERBATIM)
    list(APPEND objects_msp430 ${object})
  endforeach()
  list(REMOVE_DUPLICATES objects_msp430)

  set(objects_8086)
  foreach(source ${VELDOR_DOS_8086_SOURCES} ${DOS_ASSEMBLY})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" stem ${relative})
    set(object ${object_dir}/${stem}.o)
    veldor_assemble_8086(${source} ${object})
    list(APPEND objects_8086 ${object})
  endforeach()

  get_filename_component(output_dir ${DOS_OUTPUT} DIRECTORY)
  get_filename_component(output_stem ${DOS_OUTPUT} NAME_WLE)
  set(elf ${output_dir}/${output_stem}.elf)
  set(elf_msp430 ${output_dir}/${output_stem}.msp430.elf)
  set(image ${output_dir}/${output_stem}.image)
  set(scripts ${platform_dir}/com_program.ld ${platform_dir}/msp430_program.ld)
  add_custom_command(
    OUTPUT ${elf} ${elf_msp430} ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${VELDOR_DOS_PYTHON} ${platform_dir}/link_program.py
            --ld ${VELDOR_LD} --lld ${VELDOR_LLD} --nm ${VELDOR_LLVM_NM}
            --objcopy ${VELDOR_LLVM_OBJCOPY}
            --script-8086 ${platform_dir}/com_program.ld
            --script-msp430 ${platform_dir}/msp430_program.ld
            --elf-8086 ${elf} --elf-msp430 ${elf_msp430} --image ${image}
            --objects-8086 ${objects_8086} --objects-msp430 ${objects_msp430}
    DEPENDS ${objects_8086} ${objects_msp430} ${scripts} ${platform_dir}/link_program.py
    COMMENT "Linking ${image}"
    VERBATIM)

  set(check_size
    COMMAND ${CMAKE_COMMAND} -DFILE=${DOS_OUTPUT} -DMAX_SIZE=${DOS_MAX_SIZE}
            -P ${platform_dir}/check_size.cmake)
  if(NOT DOS_PACKED)
    add_custom_command(
      OUTPUT ${DOS_OUTPUT}
      COMMAND ${CMAKE_COMMAND} -E copy ${image} ${DOS_OUTPUT}
      ${check_size}
      DEPENDS ${image} ${platform_dir}/check_size.cmake
      COMMENT "Writing ${DOS_OUTPUT}"
      VERBATIM)
  else()
    set(packed_source ${output_dir}/${output_stem}.packed.S)
    set(packed_object ${object_dir}/packed_program.o)
    set(unpacker_object ${object_dir}/unpack_program.o)
    veldor_assemble_8086(${platform_dir}/unpack_program.asm ${unpacker_object})
    set(self_check_object ${object_dir}/self_check.o)
    veldor_assemble_8086(${platform_dir}/self_check.asm ${self_check_object})
    set(check_value_tool ${PROJECT_SOURCE_DIR}/tools/build/check_value.py)
    set(file_elf ${output_dir}/${output_stem}.file.elf)
    set(file_script ${platform_dir}/com_file.ld)
    # The pieces, written by the packer as data for GNU as.
    set(gnu_assemble ${CMAKE_CXX_COMPILER} -m16 -c)
    add_custom_command(
      OUTPUT ${DOS_OUTPUT} ${file_elf} ${packed_source}
      COMMAND veldor_pack_program ${image} ${packed_source}
      COMMAND ${gnu_assemble} ${packed_source} -o ${packed_object}
      COMMAND ${VELDOR_LD} -m elf_i386 --build-id=none --no-warn-rwx-segments -T ${file_script}
              -o ${file_elf} ${self_check_object} ${unpacker_object} ${packed_object}
      COMMAND ${VELDOR_LLVM_OBJCOPY} -O binary ${file_elf} ${DOS_OUTPUT}
      COMMAND ${VELDOR_DOS_PYTHON} ${check_value_tool} --program ${DOS_OUTPUT}
      ${check_size}
      DEPENDS ${image} ${unpacker_object} ${self_check_object} ${check_value_tool}
              ${file_script} veldor_pack_program ${platform_dir}/check_size.cmake
      COMMENT "Packing ${DOS_OUTPUT}"
      VERBATIM)
  endif()
  add_custom_target(${target} ALL DEPENDS ${DOS_OUTPUT})
  add_dependencies(${target} core_check)
endfunction()
