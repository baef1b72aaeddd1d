# The two instrumented builds: the tests under sanitizers, and the fuzz drivers.

# A build for the tests under AddressSanitizer and UBSan: every report ends the process, so a
# report fails the test that made it instead of scrolling by in its output.
option(PLUMVANE_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(PLUMVANE_SANITIZE)
  set(PLUMVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                              -fno-sanitize-recover=all)
  add_compile_options(${PLUMVANE_SANITIZE_FLAGS})
  add_link_options(${PLUMVANE_SANITIZE_FLAGS})
  # GCC's flow analysis takes the sanitizers' checks for paths that skip an initialisation and
  # warns falsely inside the standard library.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # Tests are listed when ctest runs, under the options below, not at build time without them.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizer_env.cmake.in sanitizer_env.cmake @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_env.cmake)
endif()

# Fuzz drivers for the readers of outside data, built with clang's libFuzzer. The libraries they
# test are instrumented for coverage as well, under the same sanitizers.
option(PLUMVANE_FUZZ "Build the fuzz drivers in fuzz/ (needs clang)" OFF)
if(PLUMVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PLUMVANE_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
