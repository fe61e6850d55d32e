# Runs one boundary case (see CMakeLists.txt next to this file).
#
#   MODE=build      builds TARGET in BUILD_DIR; OUTCOME "fails" expects the compiler to
#                   find no HEADER, "builds" expects success
#   MODE=configure  writes the module folders FOLDERS ("folder=kx_module arguments" or a
#                   bare folder, separated by commas) into WORK_DIR and configures them;
#                   expects the configure step to stop with MESSAGE, or to pass when it is empty

if(MODE STREQUAL "build")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(OUTCOME STREQUAL "builds")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${TARGET} should build, but:\n${out}")
    endif()
    return()
  endif()
  # gcc: "H: No such file or directory", clang: "'H' file not found"
  string(FIND "${out}" "${HEADER}: No such file" gcc_says)
  string(FIND "${out}" "'${HEADER}' file not found" clang_says)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should not build: it includes ${HEADER}")
  endif()
  if(gcc_says EQUAL -1 AND clang_says EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${out}")
  endif()
  return()
endif()

if(MODE STREQUAL "configure")
  file(REMOVE_RECURSE ${WORK_DIR})
  set(src ${WORK_DIR}/src)
  file(MAKE_DIRECTORY ${src}/cmake)
  file(WRITE ${src}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.22)\nproject(boundary_case NONE)\n"
       "add_library(kx_common INTERFACE)\ninclude(${MODULES_CMAKE})\nkx_add_modules()\n")
  string(REPLACE "," ";" folders "${FOLDERS}")
  foreach(f ${folders})
    string(FIND "${f}" "=" eq)
    if(eq EQUAL -1)
      file(MAKE_DIRECTORY ${src}/${f})
    else()
      string(SUBSTRING "${f}" 0 ${eq} folder)
      math(EXPR from "${eq} + 1")
      string(SUBSTRING "${f}" ${from} -1 args)
      file(WRITE ${src}/${folder}/CMakeLists.txt "kx_module(${args})\n")
      file(WRITE ${src}/${folder}/part.h "#pragma once\n")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # The configure step wraps long messages: compare with line breaks and indents folded.
  string(REGEX REPLACE "[ \n]+" " " folded "${out}")
  if(MESSAGE STREQUAL "")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the tree should configure, but:\n${out}")
    endif()
    return()
  endif()
  string(FIND "${folded}" "${MESSAGE}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the configure step should stop with \"${MESSAGE}\", but (status ${rc}):\n${out}")
  endif()
  return()
endif()

message(FATAL_ERROR "expect.cmake: MODE is build or configure, not '${MODE}'")
