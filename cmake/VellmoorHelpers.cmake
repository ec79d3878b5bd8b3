# Precompiled headers. Parsing the toolkit's, the test framework's and the
# protocol library's headers is most of the compile time of a test file (a
# window test: 4.0 s of 4.6 s) and of a window-facing library file; without
# them a cold build of the suite takes several minutes longer.
option(VELLMOOR_PCH "Precompile the third-party headers of tests and window-facing libraries" ON)
set(VELLMOOR_PCH_STD <algorithm> <chrono> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
set(VELLMOOR_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <google/protobuf/message.h>)

# vellmoor_library(NAME [DIR dir] [WX] [SOURCES ...] DEPS ...)
# One static library per subsystem half; its sources are every .cpp directly in
# DIR (default: the current folder). A subsystem's window-facing half lives in
# its wx/ folder as a second library marked WX. The project root is the
# include root, so code includes "core/log.h", "kesl_rpc/line_framer.h" etc.
function(vellmoor_library name)
  cmake_parse_arguments(ARG "WX" "DIR" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(ARG_WX)
      target_link_libraries(${name} INTERFACE ${wxWidgets_LIBRARIES})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_WX)
    target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
    if(VELLMOOR_PCH)
      target_precompile_headers(${name} PRIVATE <wx/wx.h> ${VELLMOOR_PCH_STD})
    endif()
  endif()
endfunction()

# vellmoor_unoptimised(TARGET): test code is compiled without optimisation.
# The code under test keeps its optimised build; the tests' own code (GoogleTest
# macros, fixtures) gains nothing from it, and optimising it under the
# sanitizers costs most of the build's time.
function(vellmoor_unoptimised target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# vellmoor_test_pch_holders(): the two targets whose precompiled headers every
# test reuses, one with the toolkit's headers for tests that link a
# window-facing library, one without. A reused header is valid only for files
# compiled with the same options, so the holders are built as tests are.
function(vellmoor_test_pch_holders)
  if(NOT VELLMOOR_PCH)
    return()
  endif()
  set(anchor ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  foreach(kind plain wx)
    # An executable, as the tests are: a library would be compiled as
    # position-independent library code, which makes the header invalid
    # for them.
    add_executable(vellmoor_test_pch_${kind} ${anchor})
    target_link_libraries(vellmoor_test_pch_${kind} PRIVATE GTest::gtest GTest::gmock protobuf::libprotobuf)
    vellmoor_unoptimised(vellmoor_test_pch_${kind})
  endforeach()
  target_precompile_headers(vellmoor_test_pch_plain PRIVATE ${VELLMOOR_PCH_TEST} ${VELLMOOR_PCH_STD})
  target_link_libraries(vellmoor_test_pch_wx PRIVATE ${wxWidgets_LIBRARIES})
  target_precompile_headers(vellmoor_test_pch_wx PRIVATE ${VELLMOOR_PCH_TEST} ${VELLMOOR_PCH_STD} <wx/wx.h>)
endfunction()

# vellmoor_test_use_pch(TARGET plain|wx)
function(vellmoor_test_use_pch target kind)
  if(VELLMOOR_PCH)
    target_precompile_headers(${target} REUSE_FROM vellmoor_test_pch_${kind})
  endif()
endfunction()

# vellmoor_test(NAME SOURCES... LIBS ... [WIDGET] [THREADED])
# A GoogleTest executable registered with CTest. WIDGET marks tests that need a
# display; the test script runs the whole suite under xvfb-run. THREADED labels
# a test "threaded" instead of "unit": those also run under ThreadSanitizer.
function(vellmoor_test name)
  cmake_parse_arguments(ARG "WIDGET;THREADED" "" "SOURCES;LIBS" ${ARGN})
  set(labels unit)
  if(ARG_THREADED)
    set(labels threaded)  # one label only: discovered tests cannot take a list
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  vellmoor_unoptimised(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_WIDGET OR ARG_LIBS MATCHES "_wx(;|$)")
    vellmoor_test_use_pch(${name} wx)
  else()
    vellmoor_test_use_pch(${name} plain)
  endif()
  if(ARG_WIDGET)
    # Widget tests share one X server, and with it the clipboard, the
    # primary selection and the keyboard focus: two of them at once could
    # take each other's. The end-to-end clients' windows hold the same lock.
    gtest_discover_tests(${name} PROPERTIES LABELS widget TIMEOUT 120 RESOURCE_LOCK x_selections
                         DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" TIMEOUT 120 DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vellmoor_fuzz(NAME SOURCE LIBS ...): a libFuzzer target, run briefly by the test script.
function(vellmoor_fuzz name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VELLMOOR_FUZZ_TARGETS ${name})
endfunction()

# vellmoor_bench(NAME SOURCES... LIBS ...)
function(vellmoor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # Benchmarks reuse the tests' loopback servers and fixtures.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endfunction()
