# Included by test/CMakeLists.txt: a test that installs the built library into
# a temporary prefix, then builds and runs test/install's consumer against it,
# once through find_package(zel) and once through pkg-config, and builds and
# runs examples/ on its own against it; and a test that does the same with
# the Debian package cpack makes, unpacked into a scratch root (installed
# with dpkg -i when CI is "true").
# What both tests tell run_install_check.cmake about this build.
set(ZEL_INSTALL_CHECK_ARGS
  -DZEL_BINARY_DIR=${PROJECT_BINARY_DIR}
  -DCONSUMER_SOURCE=${CMAKE_CURRENT_LIST_DIR}
  -DCONFIG=$<CONFIG>
  -DGENERATOR=${CMAKE_GENERATOR}
  -DC_COMPILER=${CMAKE_C_COMPILER}
  -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
  -DZEL_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
  -DSANITIZE=${ZEL_SANITIZE}
  -DNM=${CMAKE_NM})
add_test(NAME install_consumer
  COMMAND ${CMAKE_COMMAND} ${ZEL_INSTALL_CHECK_ARGS}
    -DEXAMPLES_SOURCE=${PROJECT_SOURCE_DIR}/examples
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_check
    -P ${CMAKE_CURRENT_LIST_DIR}/run_install_check.cmake)
set_tests_properties(install_consumer PROPERTIES TIMEOUT 600)

find_program(ZEL_DPKG_DEB dpkg-deb)
if(ZEL_DPKG_DEB)
  add_test(NAME package_consumer
    COMMAND ${CMAKE_COMMAND} ${ZEL_INSTALL_CHECK_ARGS}
      -DPACKAGE=deb -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${ZEL_DPKG_DEB}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_check
      -P ${CMAKE_CURRENT_LIST_DIR}/run_install_check.cmake)
  set_tests_properties(package_consumer PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
else()
  add_test(NAME package_consumer COMMAND sh -c "echo 'skipped: dpkg-deb not found (a Debian package cannot be checked)'; exit 77")
  set_tests_properties(package_consumer PROPERTIES SKIP_RETURN_CODE 77)
endif()
