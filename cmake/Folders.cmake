# The standard headers nearly every file includes, parsed once per target
# instead of once per file (and gtest's for the tests).
set(QS_STD_PCH <algorithm> <array> <cmath> <cstdint> <cstdlib> <cstring> <exception> <filesystem>
  <fstream> <functional> <map> <memory> <optional> <set> <string> <tuple> <unordered_map> <utility>
  <vector>)
function(qs_precompile_std_headers target)
  if(QS_PCH)
    target_precompile_headers(${target} PRIVATE ${QS_STD_PCH} ${ARGN})
  endif()
endfunction()

# One static library per source folder: qs_<folder>. Sources are every .cpp
# of the folder. DEPS are public (folders before it in the building order),
# PRIVATE_DEPS are outside libraries the folder's .cpp files use.
function(qs_folder name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(srcs)
    add_library(qs_${name} STATIC ${srcs})
    target_include_directories(qs_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    qs_precompile_std_headers(qs_${name})
    target_link_libraries(qs_${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(qs_${name} INTERFACE)
    target_include_directories(qs_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qs_${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One test executable per folder, test_<name>, labelled <name>; every
# .cpp in tests/<name>/ belongs to it. ALONE names the files (in the
# folder) that are compiled on their own when the others are batched: a
# file whose helpers in its anonymous namespace take the names of another's
# (a build with -DQS_UNITY_TESTS=8 shows a new one as a redefinition).
function(qs_tests name)
  cmake_parse_arguments(A "" "" "LIBS;ALONE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  foreach(alone IN LISTS A_ALONE)
    set_source_files_properties(${name}/${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE qs_test_main ${A_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  qs_precompile_std_headers(test_${name} <gtest/gtest.h>)
  if(QS_UNITY_TESTS)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QS_UNITY_TESTS})
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
