# Modules. Every folder under engine/ and game/ is a library of its own, declared by the
# CMakeLists.txt in that folder with one call:
#
#   kx_module(DEPENDS engine/core engine/math LIBRARIES PkgConfig::BULLET)
#
#   DEPENDS    the other modules whose headers this folder's files include (what those
#              modules depend on comes along by itself)
#   LIBRARIES  the external libraries this folder's own files use
#   EXCLUDE    source files of the folder that are not part of the module
#
# A new folder needs only that file; the configure step stops and says so when it is
# missing. The declaration is kept true by the compiler: a module's files see the headers
# of the modules it depends on and no others, so including another module's header fails
# with "No such file or directory" until the dependency is declared. Two boundaries hold
# whatever a folder declares: engine modules never depend on game code, and game modules
# never on the window front end (engine/render); declaring either stops the configure step.
#
# Two modules may depend on each other (engine/input and engine/ui, game/mission and
# game/mission_ai); each then sees the other's headers.
#
# A module is an object library: a program that links it gets every object file of it,
# with the components and records that register themselves. Programs link modules with
# kx_link_modules(target engine/physics game/progress ...), which brings everything those
# modules depend on; EVERY there stands for every module a scene may use (all but the
# window). kx_module_settings(target module) compiles a target's sources with a module's
# settings without linking it. Test executables are made in tests/CMakeLists.txt, one per
# tests/<module>/ folder; benchmarks in bench/CMakeLists.txt.
#
# Each module's headers are reached through a folder of its own in the build tree holding
# one link to the module's folder (build/include/kx_engine_core/engine/core -> engine/core),
# so an include names the header as it sits in the source tree ("engine/core/object.h").

set(KX_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(KX_EMPTY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)  # for a folder with headers only

# Calls `command` with the given arguments once every folder has been read (a deferred
# call would otherwise read its arguments' variables only when it runs).
function(kx_defer command)
  set(args "")
  foreach(a ${ARGN})
    string(APPEND args " [==[${a}]==]")
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL ${command}${args})")
endfunction()

# The modules of `key` in a table of "key|module,module,..." entries (nothing when the key
# is absent).
function(kx_modules_of out key)
  set(found "")
  foreach(entry ${ARGN})
    if(entry MATCHES "^([^|]*)\\|(.*)$" AND CMAKE_MATCH_1 STREQUAL key)
      string(REPLACE "," ";" found "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The target of a module folder: engine/physics -> kx_engine_physics.
function(kx_module_target out module)
  string(REPLACE "/" "_" name "kx_${module}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Every engine and game module, in declaration order.
function(kx_all_modules out)
  get_property(all GLOBAL PROPERTY KX_MODULE_LIST)
  list(FILTER all INCLUDE REGEX "^(engine|game)/")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Adds every folder under engine/ and game/ as a module; each must declare itself.
function(kx_add_modules)
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine/*
       ${CMAKE_SOURCE_DIR}/game/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "${folder}/ has no CMakeLists.txt: a module folder declares its dependencies "
                          "there with one line, for example\n  kx_module(DEPENDS engine/core engine/math)\n"
                          "(see cmake/modules.cmake)")
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
endfunction()

function(kx_module)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "DEPENDS;LIBRARIES;EXCLUDE")
  file(RELATIVE_PATH module ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(where "${module}/CMakeLists.txt")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: kx_module takes DEPENDS, LIBRARIES and EXCLUDE, not '${arg_UNPARSED_ARGUMENTS}'")
  endif()
  foreach(dep ${arg_DEPENDS})
    if(dep STREQUAL module)
      message(FATAL_ERROR "${where}: a module does not depend on itself")
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dep}/CMakeLists.txt)
      message(FATAL_ERROR "${where}: '${dep}' is not a module (a folder under engine/ or game/ "
                          "with a CMakeLists.txt)")
    endif()
    if(module MATCHES "^engine/" AND NOT dep MATCHES "^engine/")
      message(FATAL_ERROR "${where}: the engine never depends on game code ('${dep}')")
    endif()
    if(module MATCHES "^game/" AND dep STREQUAL "engine/render")
      message(FATAL_ERROR "${where}: game code never uses the window front end (engine/render); "
                          "the scene data it draws from is in engine/scene")
    endif()
  endforeach()

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${arg_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(NOT srcs)
    set(srcs ${KX_EMPTY_SOURCE})
  endif()

  kx_module_target(target ${module})
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${srcs})
  set(root ${KX_INCLUDE_ROOT}/${target})
  get_filename_component(parent ${root}/${module} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${module} SYMBOLIC)
  set_target_properties(${target} PROPERTIES KX_DEPENDS "${arg_DEPENDS}" KX_LIBRARIES "${arg_LIBRARIES}"
                                             KX_INCLUDE "${root}")
  set_property(GLOBAL APPEND PROPERTY KX_MODULE_LIST ${module})
  # The dependencies may be declared after this module: settle its settings once every
  # folder has been read.
  kx_defer(kx_module_settings ${target} ${module})
endfunction()

# `module` and every module it depends on, directly or through others.
function(kx_module_closure out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo m)
    if(m IN_LIST seen)
      continue()
    endif()
    kx_module_target(t ${m})
    if(NOT TARGET ${t})
      message(FATAL_ERROR "'${m}' is not a module (a folder under engine/ or game/ with a CMakeLists.txt)")
    endif()
    list(APPEND seen ${m})
    get_target_property(deps ${t} KX_DEPENDS)
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Gives `target` what the files of `modules` see: their headers, those of the modules they
# depend on and the external libraries of all of them; with `link` TRUE also their objects.
function(kx_use_modules target link)
  kx_module_closure(closure ${ARGN})
  kx_use_closure(${target} ${link} ${closure})
endfunction()

# kx_use_modules for modules already closed over what they depend on.
function(kx_use_closure target link)
  foreach(m ${ARGN})
    kx_module_target(t ${m})
    get_target_property(include ${t} KX_INCLUDE)
    get_target_property(libs ${t} KX_LIBRARIES)
    target_include_directories(${target} PRIVATE ${include})
    target_link_libraries(${target} PRIVATE kx_common ${libs})
    if(link)
      target_link_libraries(${target} PRIVATE ${t})
    endif()
  endforeach()
endfunction()

# Compiles `target` with `module`'s settings, without linking the module.
function(kx_module_settings target module)
  kx_use_modules(${target} FALSE ${module})
endfunction()

# Links `target` with the given modules and everything they depend on, and lets its own
# sources include their headers. EVERY stands for every module whose components a scene may
# use: every engine and game module but the window front end.
function(kx_link_modules target)
  kx_defer(kx_link_modules_now ${target} ${ARGN})
endfunction()

#
# WITHOUT m...: leaves those modules' objects and libraries out although a linked module
# depends on them (the executable, which loads the window front end as a module of its own,
# see app/window_front.h).
#
# A program that links both the executable's parts (app) and the window front end gets
# app/window_linked.cpp, which hands the linked front end to the command line. One that
# links app gets serve-config's HTTP side too (app/serve_http.cpp and cpp-httplib), unless
# SERVE_LOADED says it loads that as a module of its own (the executable, app/serve_http.h).
function(kx_link_modules_now target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERVE_LOADED" "" "WITHOUT")
  set(modules ${arg_UNPARSED_ARGUMENTS})
  if("EVERY" IN_LIST modules)
    list(REMOVE_ITEM modules EVERY)
    kx_all_modules(every)
    list(REMOVE_ITEM every engine/render)
    list(APPEND modules ${every})
  endif()
  kx_module_closure(closure ${modules})
  if(arg_WITHOUT)
    list(REMOVE_ITEM closure ${arg_WITHOUT})
  endif()
  kx_use_closure(${target} TRUE ${closure})
  if("app" IN_LIST closure AND "engine/render" IN_LIST closure)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/window_linked.cpp)
  endif()
  if("app" IN_LIST closure AND NOT arg_SERVE_LOADED)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/serve_http.cpp)
    target_link_libraries(${target} PRIVATE PkgConfig::HTTPLIB)
  endif()
endfunction()
