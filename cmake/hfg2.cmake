# Shared helpers for the subsystem libraries and their tests.
#
# Sources are never listed file by file: every target names folder patterns
# (relative to the calling CMakeLists.txt, such as "*.cpp" or "logic/*.cpp"),
# which are globbed with CONFIGURE_DEPENDS. A new file in a folder is built
# by the next build without touching CMake; each folder belongs to one
# target, so a file's place decides where it goes.

# hfg2_glob(VAR [OPTIONAL] PATTERN ...)
# The files matching the patterns, sorted. A pattern that matches nothing is
# an error (a misspelt or emptied folder, not an empty library), unless
# OPTIONAL says the folder may be empty for now.
function(hfg2_glob out)
  cmake_parse_arguments(G "OPTIONAL" "" "" ${ARGN})
  set(files)
  foreach(pattern IN LISTS G_UNPARSED_ARGUMENTS)
    file(GLOB matched CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT matched AND NOT G_OPTIONAL)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no source matches ${pattern}")
    endif()
    list(APPEND files ${matched})
  endforeach()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# hfg2_library(NAME SOURCES PATTERN ... [DEPS ...])
# A static library whose public include root is src/, so code includes
# "model/hfg_file.h", "pof/pof_file.h" and so on.
function(hfg2_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  hfg2_glob(sources ${L_SOURCES})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
endfunction()

# hfg2_test(NAME SOURCES PATTERN ... [LIBS ...] [DISPLAY [SERIAL]] [SCREENSHOTS name] [OPTIONAL])
# A GoogleTest executable. Headless tests are registered case by case;
# DISPLAY tests need an X server (CI runs them under xvfb-run), run on GTK's
# X11 backend without the accessibility bus, and are registered as one CTest
# entry with the label "display". SERIAL marks a test that simulates keys or
# the mouse: it runs alone, so no other window on the display steals its
# input, and HFG2_OWNS_DISPLAY tells the input helpers they may type.
# SCREENSHOTS defines HFG2_SCREENSHOTS as build/<name>_screenshots.
# OPTIONAL: the folder may hold no tests yet, and then there is no program.
function(hfg2_test name)
  cmake_parse_arguments(T "DISPLAY;SERIAL;OPTIONAL" "SCREENSHOTS" "SOURCES;LIBS" ${ARGN})
  if(T_OPTIONAL)
    hfg2_glob(sources OPTIONAL ${T_SOURCES})
    if(NOT sources)
      return()
    endif()
  else()
    hfg2_glob(sources ${T_SOURCES})
  endif()
  add_executable(${name} ${sources})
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

# hfg2_program(NAME SOURCES PATTERN ... [LIBS ...])
# An executable of the build (the editor, the test driver, a benchmark).
function(hfg2_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  hfg2_glob(sources ${P_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
endfunction()
