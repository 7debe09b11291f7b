# Helpers every folder uses, so that warnings, tests and benchmarks are set up one way.

function(varnolt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VARNOLT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varnolt_library(NAME [GLOB_DIR dir] LIBS ...): a static library of every source in the calling folder.
function(varnolt_library name)
  cmake_parse_arguments(A "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_library(${name} STATIC ${srcs} ${A_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  varnolt_warnings(${name})
endfunction()

# varnolt_test(NAME SOURCES ... LIBS ... LABEL unit|integration|e2e [TIMEOUT s] [ENV ...] [WRAPPER cmd ...]
#              [OWN_DISPLAY])
# OWN_DISPLAY runs the program on an X server of its own (tests that need the keyboard focus or window
# activation: under the shared server a window of a test running beside it can take them away).
# WRAPPER runs the program through a command (the program's path is its last argument), such as a script
# that starts an X server of the test's own.
function(varnolt_test name)
  cmake_parse_arguments(A "OWN_DISPLAY" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
  if(A_OWN_DISPLAY)
    list(PREPEND A_WRAPPER ${PROJECT_SOURCE_DIR}/tests/common/run-on-own-x-server.sh)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt5::Test)
  varnolt_warnings(${name})
  if(A_WRAPPER)
    add_test(NAME ${name} COMMAND ${A_WRAPPER} $<TARGET_FILE:${name}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # The program points fontconfig at the fonts.conf beside it at start; tests that build windows in-process
  # get the same configuration from here.
  set(env TZ=UTC LC_ALL=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1 FONTCONFIG_FILE=${CMAKE_BINARY_DIR}/bin/fonts.conf ${A_ENV})
  if(A_LABEL STREQUAL "unit")
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
  if(A_LABEL STREQUAL "e2e")
    # Whole programs under one X server and one PulseAudio: one at a time.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# varnolt_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program (built, never run by CTest).
function(varnolt_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  varnolt_warnings(${name})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(varnolt_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# varnolt_fuzz(NAME SOURCES ... LIBS ... [INCLUDES ...] [CORPUS dir]): a fuzz target (each layer puts its own
# under tests/fuzz/<layer>/, its seed corpus in corpus/<NAME without "fuzz_">/ beside it, or CORPUS).
# With VARNOLT_BUILD_FUZZ on clang it is a libFuzzer program, run by hand: build-fuzz/bin/<name>
# -max_total_time=60. In every other build it is <NAME>_replay, the same target behind a main of our own
# (tests/fuzz/replaymain.cpp) that runs the seed corpus and a few inputs of its own, under CTest (label unit):
# a target that stops building or crashes on its seeds fails the suite.
function(varnolt_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT A_CORPUS)
    string(REGEX REPLACE "^fuzz_" "" short ${name})
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${short})
  endif()
  set_property(GLOBAL APPEND PROPERTY VARNOLT_FUZZ_TARGETS ${name})
  if(VARNOLT_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(target ${name})
  else()
    set(target ${name}_replay)
    add_executable(${target} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replaymain.cpp)
    add_test(NAME ${target} COMMAND ${target} ${A_CORPUS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${target} PROPERTIES LABELS unit TIMEOUT 300
                         ENVIRONMENT "TZ=UTC;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen")
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(A_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_INCLUDES})
  endif()
  varnolt_warnings(${target})
endfunction()

# Fails the configuration when a target reaches a forbidden library through its link interface, so that a
# layer below the windows cannot start linking Qt Widgets unnoticed.
function(varnolt_collect_links target out)
  set(seen ${${out}})
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib AND NOT lib MATCHES "NOTFOUND$" AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      if(TARGET ${lib})
        varnolt_collect_links(${lib} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(varnolt_forbid_link forbidden)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set(links "")
      varnolt_collect_links(${target} links)
      if(${forbidden} IN_LIST links)
        message(FATAL_ERROR "${target} links ${forbidden}, which its layer must not use")
      endif()
    endif()
  endforeach()
endfunction()
