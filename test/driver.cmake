# The checks of the test driver `test` (target zel_driver, defined in the
# top-level CMakeLists.txt so that it builds without the tests), of its
# shipped input test.pb, and the blob generator in tools/.
# Included from test/CMakeLists.txt.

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
    COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE_DIR:zel_driver>/test -DINPUT=${input} -DEXPECT=${case}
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

# Real descriptor sets for the registration tests: what protoc makes, with
# the imports, of the .proto files of Debian's grpc-proto and
# golang-gitaly-proto-dev, when those and protoc are installed (the test
# skips itself otherwise). grpc's service_config.proto and meshca config
# import files the package does not ship.
set(ZEL_REAL_SETS ${CMAKE_CURRENT_BINARY_DIR}/real_sets)
# zel_real_set(NAME ROOT GLOB): ROOT's files matching GLOB (minus the
# excluded ones) into real_sets/NAME.pb, once.
function(zel_real_set name root glob)
  if(NOT ZEL_PROTOC OR NOT EXISTS ${root} OR EXISTS ${ZEL_REAL_SETS}/${name}.pb)
    return()
  endif()
  file(GLOB_RECURSE protos RELATIVE ${root} ${root}/${glob})
  list(FILTER protos EXCLUDE REGEX "service_config|meshca|/testdata/")
  list(SORT protos)
  file(MAKE_DIRECTORY ${ZEL_REAL_SETS})
  execute_process(COMMAND ${ZEL_PROTOC} --include_imports --descriptor_set_out=${ZEL_REAL_SETS}/${name}.pb
                          -I${root} -I/usr/include ${protos}
                  RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
endfunction()
zel_real_set(grpc /usr/share/grpc-proto "grpc/*.proto")
zel_real_set(gitaly /usr/share/gocode/src/gitlab.com/gitlab-org/gitaly-proto "*.proto")
