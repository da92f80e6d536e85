# Compiles the core and the platform code that every target shares for the
# MSP430 (msp430_flags.cmake), into <build>/msp430/: the objects of
# VELDOR.COM, and in every build, also one without VELDOR.COM, the check that
# the core is freestanding and right where `int` is 16 bits.
include(${CMAKE_CURRENT_LIST_DIR}/msp430_flags.cmake)
set(VELDOR_MSP430_OBJECT_DIR ${CMAKE_BINARY_DIR}/msp430)
set(VELDOR_CORE_CHECK_OUTPUTS)
foreach(source ${VELDOR_CORE_SOURCES} ${VELDOR_PLATFORM_SHARED_SOURCES})
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" stem ${relative})
  set(output ${VELDOR_MSP430_OBJECT_DIR}/${stem}.o)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELDOR_MSP430_OBJECT_DIR}
    COMMAND ${VELDOR_MSP430_CXX} ${VELDOR_MSP430_CXX_FLAGS} -MD -MF ${output}.d
            -c ${source} -o ${output}
    DEPENDS ${source}
    DEPFILE ${output}.d
    COMMENT "Compiling ${relative} for the MSP430"
    VERBATIM)
  list(APPEND VELDOR_CORE_CHECK_OUTPUTS ${output})
endforeach()
add_custom_target(core_check ALL DEPENDS ${VELDOR_CORE_CHECK_OUTPUTS})
