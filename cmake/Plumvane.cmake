# One static library per folder, made from every .cpp in it (sub-folders included); SHARED makes
# a shared one instead (a module loaded at run time). A folder with no sources yet becomes an
# interface library, so dependents link the same way.
# PRIVATE_DEPS stay out of the dependents' include paths (they still reach the final link).
# FOLDERS names the ordered sub-folders of a library in DEPS (platform/core) that the folder's
# files may include, where it needs only some of that library; scripts/check-layers.py holds
# them to it (the build links the whole library all the same).
function(plumvane_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS;EXCLUDE;FOLDERS" ${ARGN})
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(srcs)
    add_library(${name} ${kind} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A sub-folder of the library declared beside this call that keeps an order of its own inside it
# (platform/'s): DEPS names the sub-folders of the same library whose headers its files may
# include (what those declare passes on). A folder is declared after those it uses, so the order
# has no cycle. The sub-folders are compiled into their library together; scripts/check-layers.py
# holds their includes to these calls as it holds each library's to its DEPS.
function(plumvane_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    message(FATAL_ERROR "plumvane_folder: no folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endif()
  get_property(declared DIRECTORY PROPERTY PLUMVANE_FOLDERS)
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep IN_LIST declared)
      message(FATAL_ERROR "plumvane_folder(${folder}): declare ${dep} before the folders using it")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY PLUMVANE_FOLDERS ${folder})
endfunction()

# One test executable per folder of tests/, registered test by test with CTest.
# The shared test main fixes the platform, DPI, time zone and locale of every test, so a test
# behaves the same under ctest and when its executable is run by hand.
function(plumvane_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${folder}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} plumvane_test_main GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # The tests' fixed keys and certificates, read where they are kept (see its README.md).
  target_compile_definitions(${exe}
    PRIVATE PLUMVANE_TEST_KEYS_DIR="${PROJECT_SOURCE_DIR}/tests/support/keys")
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
