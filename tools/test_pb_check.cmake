# Rebuilds test/test.pb from test/at.proto with protoc, as committed, and
# compares the two byte for byte. Prints SKIPPED when protoc is not installed.
if(NOT PROTOC)
  message("SKIPPED: protoc not found, test/test.pb not rebuilt")
  return()
endif()
execute_process(COMMAND ${PROTOC} --descriptor_set_out=${OUTPUT} -I${SOURCE_DIR} ${SOURCE_DIR}/at.proto
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "protoc failed on at.proto")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE_DIR}/test.pb
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "test/test.pb differs from what protoc makes of test/at.proto")
endif()
