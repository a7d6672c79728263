# Regenerates the blob source into the build tree and compares it byte for
# byte with the committed one. Run by CTest (see tools/CMakeLists.txt).
execute_process(COMMAND ${GENERATOR} ${TABLE} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "blobgen failed on ${TABLE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what blobgen makes of ${TABLE}; "
                      "rebuild it with the target zel_blob")
endif()
