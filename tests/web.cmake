# The web page in Debian's headless chromium, driven by puppeteer-core from
# tests/web/package-lock.json (installed by tools/test.sh with npm ci): each
# case is a test of its own under the label web; what a case makes goes to
# <build>/web/test/<case>/.
if(TARGET veldor_web AND TARGET veldor-sim)
  find_program(VELDOR_NODE node REQUIRED)
  set(web_cases default slash-a slash-i slash-help slash-s drive-fault no-controllers space
      other-keys screen-keys monochrome redirected blink refused large-machine stop
      choose-machine downloads layout address manual size server)
  foreach(case ${web_cases})
    add_test(NAME web.${case}
      COMMAND ${VELDOR_NODE} ${CMAKE_CURRENT_LIST_DIR}/web/page_test.js ${case}
              --page ${CMAKE_BINARY_DIR}/web/page --sim $<TARGET_FILE:veldor-sim>
              --machines ${PROJECT_SOURCE_DIR}/machines --work ${CMAKE_BINARY_DIR}/web/test/${case})
    set_tests_properties(web.${case} PROPERTIES TIMEOUT 300 LABELS web)
  endforeach()
endif()
