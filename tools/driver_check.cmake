# Runs the test driver from the directory WORK holding INPUT as test.pb
# ("missing": no test.pb, "empty": an empty one) and checks what EXPECT says:
#   ok       status 0, no output
#   missing  the registration diagnostic on stderr, status not 0
#   empty    status 1, no output
#   no_at    a set without the type "at": a diagnostic, status 2
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(INPUT STREQUAL "empty")
  file(WRITE ${WORK}/test.pb "")
elseif(NOT INPUT STREQUAL "missing")
  configure_file(${INPUT} ${WORK}/test.pb COPYONLY)
endif()
execute_process(COMMAND ${DRIVER} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "driver: status '${status}', stdout '${out}', stderr '${err}'")

if(EXPECT STREQUAL "ok")
  if(NOT status STREQUAL "0" OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "expected status 0 and no output")
  endif()
elseif(EXPECT STREQUAL "missing")
  if(status STREQUAL "0" OR NOT out STREQUAL "")
    message(FATAL_ERROR "expected a failure status and nothing on stdout")
  endif()
  foreach(part "../test/test" ":38:" "main" "ret == 0")
    string(FIND "${err}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the diagnostic does not name '${part}'")
    endif()
  endforeach()
elseif(EXPECT STREQUAL "empty")
  if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "expected status 1 and no output")
  endif()
elseif(EXPECT STREQUAL "no_at")
  string(FIND "${err}" "\"at\"" at)
  if(NOT status STREQUAL "2" OR NOT out STREQUAL "" OR at EQUAL -1)
    message(FATAL_ERROR "expected status 2 and a diagnostic naming \"at\"")
  endif()
else()
  message(FATAL_ERROR "unknown EXPECT ${EXPECT}")
endif()
