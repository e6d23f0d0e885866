# Shared helpers for the subsystem libraries and their tests.

# hfg2_library(NAME SOURCES ... [DEPS ...])
# A static library whose public include root is src/, so code includes
# "model/hfg_file.h", "pof/pof_file.h" and so on.
function(hfg2_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
endfunction()

# hfg2_test(NAME SOURCES ... [LIBS ...] [DISPLAY [SERIAL]] [SCREENSHOTS name])
# A GoogleTest executable. Headless tests are registered case by case;
# DISPLAY tests need an X server (CI runs them under xvfb-run), run on GTK's
# X11 backend without the accessibility bus, and are registered as one CTest
# entry with the label "display". SERIAL marks a test that simulates keys or
# the mouse: it runs alone, so no other window on the display steals its
# input, and HFG2_OWNS_DISPLAY tells the input helpers they may type.
# SCREENSHOTS defines HFG2_SCREENSHOTS as build/<name>_screenshots.
function(hfg2_test name)
  cmake_parse_arguments(T "DISPLAY;SERIAL" "SCREENSHOTS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HFG2_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    HFG2_CORPUS="${CMAKE_SOURCE_DIR}/tests/data/corpus")
  if(T_SCREENSHOTS)
    target_compile_definitions(${name} PRIVATE
      HFG2_SCREENSHOTS="${CMAKE_BINARY_DIR}/${T_SCREENSHOTS}_screenshots")
  endif()
  if(T_DISPLAY)
    add_test(NAME ${name} COMMAND ${name})
    set(env GDK_BACKEND=x11 NO_AT_BRIDGE=1)
    if(T_SERIAL)
      list(APPEND env HFG2_OWNS_DISPLAY=1)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS display TIMEOUT 600 ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
  endif()
endfunction()
