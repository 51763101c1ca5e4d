# zrv_sources(VAR DIR): the C++ sources and headers of one folder (not recursive).
function(zrv_sources var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# The labels that sort the tests; each test carries exactly one (zrv_check_test_labels).
set(ZRV_TEST_LABELS unit gui e2e)

# zrv_add_tests(DIR LABEL LABEL LIBS...): one test program and one CTest entry per
# DIR/test_*.cpp, named <folder>.<file>, with a pinned environment and LABEL. Each links
# LIBS and the plain test helpers (zrv_test_support).
function(zrv_add_tests dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/test_*.cpp)
  get_filename_component(group ${dir} NAME)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" short ${stem})
    set(target test_${group}_${short})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} zrv_test_support GTest::gtest
                          GTest::gtest_main)
    add_test(NAME ${group}.${short} COMMAND ${target})
    set_tests_properties(${group}.${short} PROPERTIES
      ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;ZRV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZRV_BINARY_DIR=${PROJECT_BINARY_DIR};ZRV_DEBUG=;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp"
      TIMEOUT 600)
    if(arg_LABEL)
      set_tests_properties(${group}.${short} PROPERTIES LABELS ${arg_LABEL})
    endif()
  endforeach()
endfunction()

# zrv_tests_link(DIR LIB TEST...): LIB for the named tests of DIR only (short names, as
# in <folder>.<name>).
function(zrv_tests_link dir lib)
  get_filename_component(group ${dir} NAME)
  foreach(short ${ARGN})
    target_link_libraries(test_${group}_${short} PRIVATE ${lib})
  endforeach()
endfunction()

# zrv_tests_label(DIR LABEL TEST...): the named tests of DIR carry LABEL instead of
# their folder's.
function(zrv_tests_label dir label)
  get_filename_component(group ${dir} NAME)
  foreach(short ${ARGN})
    if(NOT TEST ${group}.${short})
      message(FATAL_ERROR "zrv_tests_label: there is no test ${group}.${short}")
    endif()
    set_tests_properties(${group}.${short} PROPERTIES LABELS ${label})
  endforeach()
endfunction()

# zrv_check_test_labels(): fails the configuration when a test of this folder does not
# carry exactly one of ZRV_TEST_LABELS, so that `ctest -L` misses none.
function(zrv_check_test_labels)
  list(JOIN ZRV_TEST_LABELS "|" any)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_property(labels TEST ${test} PROPERTY LABELS)
    if(NOT labels MATCHES "^(${any})$")
      message(FATAL_ERROR "test ${test} carries the labels '${labels}': each test carries exactly one of ${ZRV_TEST_LABELS}")
    endif()
  endforeach()
endfunction()

# zrv_soname(VAR LIBRARY): the soname of a shared library's file, the name to dlopen it by.
function(zrv_soname var library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dump MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "${library} names no soname")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
