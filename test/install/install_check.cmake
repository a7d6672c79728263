# Included by test/CMakeLists.txt: a test that installs the built library into
# a temporary prefix, then builds and runs test/install's consumer against it,
# once through find_package(zel) and once through pkg-config.
add_test(NAME install_consumer
  COMMAND ${CMAKE_COMMAND}
    -DZEL_BINARY_DIR=${PROJECT_BINARY_DIR}
    -DCONSUMER_SOURCE=${CMAKE_CURRENT_LIST_DIR}
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_check
    -DCONFIG=$<CONFIG>
    -DGENERATOR=${CMAKE_GENERATOR}
    -DC_COMPILER=${CMAKE_C_COMPILER}
    -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DZEL_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
    -DSANITIZE=${ZEL_SANITIZE}
    -DNM=${CMAKE_NM}
    -P ${CMAKE_CURRENT_LIST_DIR}/run_install_check.cmake)
set_tests_properties(install_consumer PROPERTIES TIMEOUT 600)
