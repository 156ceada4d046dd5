# kelvara_library(NAME DEPS ...): one static library from the *.cpp files of the
# calling folder. Headers are included as "folder/file.h" from src/.
function(kelvara_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Headers only so far (interfaces other folders implement).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kelvara_tests(LIBS ...): one GoogleTest program per *_test.cpp file of the
# calling folder, named <folder>_<file> (tests/platform/image/x_test.cpp
# becomes platform_image_x_test). Every program runs headless with its
# own temporary HOME (see tests/support/test_main.cpp). All of them compile
# with the precompiled header of kelvara_test_support (GoogleTest and Qt).
function(kelvara_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder ${folder})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(test_name ${test_source} NAME_WE)
    set(target ${folder}_${test_name})
    add_executable(${target} ${test_source})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE kelvara_test_support ${ARG_LIBS})
    target_precompile_headers(${target} REUSE_FROM kelvara_test_support)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVARA_BINARY_DIR=${PROJECT_BINARY_DIR}"
                 TIMEOUT 600)
    # The command line, settings and file names use "." whatever the user's
    # locale: the CLI suite (tests/cli and every program named *cli_*) runs once
    # more under a decimal-comma locale, which the test main sets up (see
    # test::RunUnderLocale) and the programs it starts inherit.
    if(folder STREQUAL "cli" OR test_name MATCHES "(^|_)cli_")
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_PREFIX "de_DE."
        # One variable only: discovery splits the value at every ";" (the test
        # main chooses the offscreen platform by itself).
        PROPERTIES ENVIRONMENT "KELVARA_TEST_LOCALE=de_DE.UTF-8"
                   TIMEOUT 600)
    endif()
  endforeach()
endfunction()

# kelvara_benches(LIBS ...): one Google Benchmark program per *_bench.cpp file
# of the calling folder, in build/bench. Run by hand; never part of ctest.
function(kelvara_benches)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(bench_source ${benches})
    get_filename_component(name ${bench_source} NAME_WE)
    add_executable(${name} ${bench_source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  endforeach()
endfunction()
