# Script mode (cmake -P), run by the install_consumer and package_consumer
# tests. Inputs: ZEL_BINARY_DIR, CONSUMER_SOURCE, WORK_DIR, CONFIG, GENERATOR,
# C_COMPILER, CXX_COMPILER, ZEL_INCLUDEDIR, SANITIZE, NM; EXAMPLES_SOURCE
# (optional: examples/, built on its own against the installed zel); PACKAGE
# "deb" with CPACK and DPKG_DEB to install the Debian package cpack makes
# instead of `cmake --install`.

# A package installed with dpkg is removed again, also when a step fails.
set(dpkg_installed OFF)
function(remove_package)
  if(dpkg_installed)
    execute_process(COMMAND dpkg -r libzel-dev OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    remove_package()
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  string(STRIP "${out}" out)
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(fail text)
  remove_package()
  message(FATAL_ERROR "${text}")
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
if(PACKAGE STREQUAL "deb")
  # The package cpack makes, and what it holds.
  set(cpack_config)
  if(CONFIG)
    set(cpack_config -C ${CONFIG})
  endif()
  run(${CPACK} -G DEB --config ${ZEL_BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package ${cpack_config})
  file(GLOB debs ${WORK_DIR}/package/libzel-dev_*.deb)
  list(LENGTH debs deb_count)
  if(NOT deb_count EQUAL 1)
    fail("cpack made no libzel-dev_*.deb (or several): ${debs}")
  endif()
  run(${DPKG_DEB} --field ${debs} Package Version Architecture)
  message(STATUS "package: ${run_output}")
  run(${DPKG_DEB} --contents ${debs})
  foreach(want "/usr/include/zel.h" "/usr/include/zel.hpp" "/usr/bin/zel" "/pkgconfig/zel.pc"
               "/cmake/zel/zelConfig.cmake" "/cmake/zel/zelConfigVersion.cmake" "/libzel\\.(a|so)")
    if(NOT run_output MATCHES "${want}")
      fail("the package lacks ${want}:\n${run_output}")
    endif()
  endforeach()
  if("$ENV{CI}" STREQUAL "true")
    run(dpkg -i ${debs})
    set(dpkg_installed ON)
    set(prefix /usr)
  else()
    # A scratch root: the package's files as dpkg would place them, under it.
    run(${DPKG_DEB} -x ${debs} ${WORK_DIR}/root)
    set(prefix ${WORK_DIR}/root/usr)
  endif()
else()
  run(${CMAKE_COMMAND} --install ${ZEL_BINARY_DIR} --prefix ${prefix} ${config_args})
endif()

# A sanitized zel needs the sanitizer runtimes in whatever links it.
set(sanitize_flags)
if(SANITIZE STREQUAL "thread")
  set(sanitize_flags -fsanitize=thread)
elseif(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined)
endif()
string(JOIN " " sanitize_flag_text ${sanitize_flags})

# Where the shared library is found at run time, when zel was built shared.
set(libdirs)
file(GLOB_RECURSE pc_files ${prefix}/*/zel.pc)
foreach(pc ${pc_files})
  get_filename_component(pkgconfig_dir ${pc} DIRECTORY)
  get_filename_component(libdir ${pkgconfig_dir} DIRECTORY)
  list(APPEND libdirs ${libdir})
endforeach()
string(JOIN ":" library_path ${libdirs} $ENV{LD_LIBRARY_PATH})

# 1. find_package(zel) + target_link_libraries(app zel::zel)
set(build_type Release)
if(CONFIG)
  set(build_type ${CONFIG})
endif()
# Configures and builds a project of the installed zel's users.
function(build_against_prefix source build)
  run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=${build_type}
      -DCMAKE_C_COMPILER=${C_COMPILER}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_PREFIX_PATH=${prefix}
      "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flag_text}")
  run(${CMAKE_COMMAND} --build ${build} ${config_args})
endfunction()
set(build ${WORK_DIR}/cmake-build)
build_against_prefix(${CONSUMER_SOURCE} ${build})
find_program(app NAMES app PATHS ${build} ${build}/${build_type} NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${app})
message(STATUS "find_package consumer: ${run_output}")
find_program(app_cpp NAMES app_cpp PATHS ${build} ${build}/${build_type} NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${app_cpp})
message(STATUS "find_package C++ consumer: ${run_output}")

# examples/ builds on its own against the installed zel, as a user builds it
# (cmake -S examples), and its programs run.
if(EXAMPLES_SOURCE)
  set(examples_build ${WORK_DIR}/examples-build)
  build_against_prefix(${EXAMPLES_SOURCE} ${examples_build})
  set(ctest_config)
  if(CONFIG)
    set(ctest_config -C ${CONFIG})
  endif()
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path}
      ${CMAKE_CTEST_COMMAND} --test-dir ${examples_build} --output-on-failure ${ctest_config})
  string(REGEX MATCH "[0-9]+% tests passed[^\n]*" examples_result "${run_output}")
  message(STATUS "examples on their own: ${examples_result}")
endif()

# The package version file: the installed version is accepted, the next
# major version refused.
file(STRINGS ${prefix}/${ZEL_INCLUDEDIR}/zel.h major_line REGEX "^#define ZEL_VERSION_MAJOR ")
string(REGEX MATCH "[0-9]+" major "${major_line}")
math(EXPR next_major "${major} + 1")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/version-build -G ${GENERATOR}
                        -DCMAKE_PREFIX_PATH=${prefix} -DZEL_WANT=${next_major}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  fail("find_package(zel ${next_major}) accepted an installed zel ${major}.x")
endif()

# The tool, the C++ header and the licence are installed too.
find_program(zel_tool NAMES zel PATHS ${prefix}/bin NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${zel_tool} --version)
message(STATUS "installed tool: ${run_output}")
file(GLOB_RECURSE licence ${prefix}/share/*/LICENSE)
if(NOT licence OR NOT EXISTS ${prefix}/${ZEL_INCLUDEDIR}/zel.hpp)
  fail("the licence or zel.hpp is not installed")
endif()

# A static libzel needs no C++ runtime: no member leaves a symbol of it
# undefined (operator new or delete, the guards of function-local statics,
# thread-exit hooks, std:: functions, type information, the exception
# personality), and the C program links with the C compiler and the archive
# alone, without -lstdc++ or -lm, and runs.
file(GLOB_RECURSE static_libs ${prefix}/*/libzel.a)
foreach(archive ${static_libs})
  run(${NM} -u ${archive})
  string(REGEX MATCHALL "[^\n]*U (_Zn[wa]|_Zd[la]|__cxa_|__gxx_personality|_ZSt|_ZNSt|_ZNKSt|_ZTI|_ZTS|_ZTV|_Unwind_|__dynamic_cast)[^\n]*"
         runtime_symbols "${run_output}")
  if(runtime_symbols)
    fail("${archive} needs the C++ runtime:\n${runtime_symbols}")
  endif()
  set(plain_c_app ${WORK_DIR}/app_plain_c)
  run(${C_COMPILER} ${CONSUMER_SOURCE}/app.c -I${prefix}/${ZEL_INCLUDEDIR} ${archive} -o ${plain_c_app}
      ${sanitize_flags})
  run(${plain_c_app})
  message(STATUS "C program on the static library alone: ${run_output}")
endforeach()

# 2. pkg-config --cflags --libs zel
find_program(pkg_config NAMES pkg-config pkgconf)
if(NOT pkg_config)
  message(STATUS "pkg-config not found: the pkg-config half of the install check is skipped")
  remove_package()
  return()
endif()
set(pc_dirs)
foreach(dir ${libdirs})
  list(APPEND pc_dirs ${dir}/pkgconfig)
endforeach()
string(JOIN ":" pc_path ${pc_dirs})
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} ${pkg_config} --cflags --libs zel)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
message(STATUS "pkg-config --cflags --libs zel: ${pc_flags}")
set(pc_app ${WORK_DIR}/app_pkgconfig)
run(${C_COMPILER} ${CONSUMER_SOURCE}/app.c -o ${pc_app} ${pc_flags} ${sanitize_flags})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${pc_app})
message(STATUS "pkg-config consumer: ${run_output}")
remove_package()
