# Lists the dynamic symbols a shared libzel defines and fails unless they are
# exactly the functions and data that include/zel.h declares with ZEL_API.
#   cmake -DLIBRARY=<libzel.so> -DHEADER=<zel.h> [-DNM=<nm>] -P check_exports.cmake
if(NOT NM)
  set(NM nm)
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed (${status})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  # "<address> <kind> <name>[@version]"
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ @]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)
list(LENGTH exported count)
message(STATUS "${LIBRARY} exports ${count} symbols:")
foreach(name IN LISTS exported)
  message(STATUS "  ${name}")
endforeach()

file(STRINGS ${HEADER} api_lines REGEX "ZEL_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)[(;]")
set(declared)
foreach(line IN LISTS api_lines)
  if(line MATCHES "#define")
    continue()
  endif()
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[(;]" match "${line}")
  list(APPEND declared ${CMAKE_MATCH_1})
endforeach()

set(unexpected ${exported})
list(REMOVE_ITEM unexpected ${declared})
set(missing ${declared})
list(REMOVE_ITEM missing ${exported})
if(unexpected OR missing)
  message(FATAL_ERROR "exported symbols differ from zel.h's ZEL_API declarations:\n"
                      "  exported but not declared: ${unexpected}\n"
                      "  declared but not exported: ${missing}")
endif()
