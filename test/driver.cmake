# The test driver `test` (target zel_driver: CMake reserves the name "test"),
# its shipped input test.pb, the blob generator in tools/, and their checks.
# Included from test/CMakeLists.txt.

add_executable(zel_driver ${CMAKE_CURRENT_SOURCE_DIR}/test.cpp)
# bin/test rather than test/test: Ninja already names the test folder's own
# phony "test" target test/test.
set_target_properties(zel_driver PROPERTIES OUTPUT_NAME test
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
target_compile_options(zel_driver PRIVATE ${ZEL_WARNINGS})
target_link_libraries(zel_driver PRIVATE zel)

add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${CMAKE_CURRENT_BINARY_DIR}/tools)

# The driver run from a directory holding the given test.pb (or none).
set(ZEL_DRIVER_CHECK ${PROJECT_SOURCE_DIR}/tools/driver_check.cmake)
foreach(case ok missing empty no_at)
  if(case STREQUAL "ok")
    set(input ${CMAKE_CURRENT_SOURCE_DIR}/test.pb)
  elseif(case STREQUAL "no_at")
    set(input ${CMAKE_CURRENT_SOURCE_DIR}/data/base.pb)
  else()
    set(input ${case})
  endif()
  add_test(NAME driver_${case}
    COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE:zel_driver> -DINPUT=${input} -DEXPECT=${case}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/driver_${case} -P ${ZEL_DRIVER_CHECK})
endforeach()

# test.pb must be what protoc makes of at.proto; skipped without protoc.
find_program(ZEL_PROTOC protoc)
add_test(NAME driver_test_pb_current
  COMMAND ${CMAKE_COMMAND} -DPROTOC=${ZEL_PROTOC} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/test.pb -P ${PROJECT_SOURCE_DIR}/tools/test_pb_check.cmake)
set_tests_properties(driver_test_pb_current PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")

# The registration tests take libprotobuf as the judge of what a descriptor
# set holds, when it is installed.
find_package(Protobuf QUIET)
if(Protobuf_FOUND AND TARGET register_test)
  target_link_libraries(register_test PRIVATE protobuf::libprotobuf)
  target_compile_definitions(register_test PRIVATE ZEL_HAVE_LIBPROTOBUF=1)
endif()

# A locale with a decimal comma, for the test that defaults ignore the
# process's locale; made in the build tree when none is installed and the C
# library's locale sources are.
find_program(ZEL_LOCALEDEF localedef)
set(ZEL_LOCALE_DIR ${CMAKE_CURRENT_BINARY_DIR}/locale)
if(ZEL_LOCALEDEF AND NOT EXISTS ${ZEL_LOCALE_DIR}/de_DE.UTF-8)
  file(MAKE_DIRECTORY ${ZEL_LOCALE_DIR})
  execute_process(COMMAND ${ZEL_LOCALEDEF} -i de_DE -f UTF-8 ${ZEL_LOCALE_DIR}/de_DE.UTF-8
                  RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
endif()
