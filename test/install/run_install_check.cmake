# Script mode (cmake -P), run by the install_consumer test. Inputs:
# ZEL_BINARY_DIR, CONSUMER_SOURCE, WORK_DIR, CONFIG, GENERATOR, C_COMPILER,
# CXX_COMPILER, ZEL_INCLUDEDIR, SANITIZE, NM.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  string(STRIP "${out}" out)
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${ZEL_BINARY_DIR} --prefix ${prefix} ${config_args})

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
set(build ${WORK_DIR}/cmake-build)
set(build_type Release)
if(CONFIG)
  set(build_type ${CONFIG})
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${build_type}
    -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flag_text}")
run(${CMAKE_COMMAND} --build ${build} ${config_args})
find_program(app NAMES app PATHS ${build} ${build}/${build_type} NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${app})
message(STATUS "find_package consumer: ${run_output}")
find_program(app_cpp NAMES app_cpp PATHS ${build} ${build}/${build_type} NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${app_cpp})
message(STATUS "find_package C++ consumer: ${run_output}")

# The package version file: the installed version is accepted, the next
# major version refused.
file(STRINGS ${prefix}/${ZEL_INCLUDEDIR}/zel.h major_line REGEX "^#define ZEL_VERSION_MAJOR ")
string(REGEX MATCH "[0-9]+" major "${major_line}")
math(EXPR next_major "${major} + 1")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/version-build -G ${GENERATOR}
                        -DCMAKE_PREFIX_PATH=${prefix} -DZEL_WANT=${next_major}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "find_package(zel ${next_major}) accepted an installed zel ${major}.x")
endif()

# The tool, the C++ header and the licence are installed too.
find_program(zel_tool NAMES zel PATHS ${prefix}/bin NO_DEFAULT_PATH REQUIRED)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${zel_tool} --version)
message(STATUS "installed tool: ${run_output}")
file(GLOB_RECURSE licence ${prefix}/share/*/LICENSE)
if(NOT licence OR NOT EXISTS ${prefix}/${ZEL_INCLUDEDIR}/zel.hpp)
  message(FATAL_ERROR "the licence or zel.hpp is not installed")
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
    message(FATAL_ERROR "${archive} needs the C++ runtime:\n${runtime_symbols}")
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
