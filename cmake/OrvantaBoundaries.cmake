# The layering rules, checked by the build so that crossing one fails it:
#  - Qt Widgets is linked, directly or through any library, only by the views' library
#    (orvanta_ui) and the application (orvanta); tests and benchmarks may link it;
#  - above the engines, no file of the product includes an engine's own headers ("ftp/..."
#    or "sftp/..."): everything there goes through the face in src/remote. Only an engine
#    includes its own headers, and only the factory (src/engines) the public ones of each;
#  - an engine's internals ("ftp/private/...", "sftp/private/...") stay in that engine, and
#    the I/O plumbing the engines share ("remote/engine/...") in the engines and the face;
#    tests, fuzzers and benchmarks may include all of these;
#  - outside the views (src/ui) and src/main.cpp, no file of the product includes a Qt
#    Widgets header.
# The link rule is checked when CMake configures; the include rules then and again on every
# build, through the orvanta_boundaries target, which reruns when a source changes.
#
# Script mode, for that target:
#   cmake -DORVANTA_ROOT=<source dir> -DORVANTA_WIDGETS_HEADERS=<QtWidgets include dir>
#         -P cmake/OrvantaBoundaries.cmake

set(ORVANTA_WIDGETS_TARGETS orvanta_ui orvanta)

# The files the include rules cover, and which rules apply to them, relative to the root.
function(orvanta_boundary_sources root out)
  file(GLOB_RECURSE sources RELATIVE ${root} ${root}/src/*.cpp ${root}/src/*.h
    ${root}/tools/*.cpp ${root}/tools/*.h)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Fails listing every include that crosses a rule, with the file it is in.
function(orvanta_check_includes root widgets_headers)
  orvanta_boundary_sources(${root} sources)
  set(crossings "")
  foreach(source ${sources})
    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(include ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header
        "${include}")
      if(header MATCHES "^(s?ftp)/")
        string(REGEX REPLACE "^(s?ftp)/.*" "\\1" engine "${header}")
        if(header MATCHES "^s?ftp/private/" AND NOT source MATCHES "^src/${engine}/")
          list(APPEND crossings "${source}: includes ${header} (engine internals)")
        elseif(NOT source MATCHES "^src/(${engine}|engines)/")
          list(APPEND crossings "${source}: includes ${header} (an engine's header above the engines)")
        endif()
      endif()
      if(header MATCHES "^remote/engine/" AND NOT source MATCHES "^src/(ftp|sftp|remote)/")
        list(APPEND crossings "${source}: includes ${header} (the engines' I/O plumbing)")
      endif()
      string(REGEX REPLACE "^QtWidgets/" "" widgets_name "${header}")
      if(NOT source MATCHES "^src/ui/" AND NOT source STREQUAL "src/main.cpp"
          AND header MATCHES "^(QtWidgets/)?[A-Za-z0-9_]+(\\.h)?$"
          AND EXISTS ${widgets_headers}/${widgets_name})
        list(APPEND crossings "${source}: includes ${header} (Qt Widgets)")
      endif()
    endforeach()
  endforeach()
  if(crossings)
    list(JOIN crossings "\n  " text)
    message(FATAL_ERROR "Layering rule crossed:\n  ${text}\n"
      "Above the engines only the face (remote/...) and the factory (engines/...) are used; "
      "widgets stay in src/ui (see cmake/OrvantaBoundaries.cmake).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  orvanta_check_includes(${ORVANTA_ROOT} ${ORVANTA_WIDGETS_HEADERS})
  return()
endif()

# Every target defined in <dir> and the folders below it.
function(orvanta_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    orvanta_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets a target links, followed through the link interfaces of what it links.
function(orvanta_link_closure target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails for every product target other than the views and the application that links Qt Widgets.
function(orvanta_check_widgets_links)
  get_target_property(widgets Qt6::Widgets ALIASED_TARGET)
  if(NOT widgets)
    set(widgets Qt6::Widgets)
  endif()
  set(crossings "")
  orvanta_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT (dir STREQUAL "" OR dir MATCHES "^(src|tools)(/|$)") OR type STREQUAL "UTILITY"
        OR target IN_LIST ORVANTA_WIDGETS_TARGETS)
      continue()
    endif()
    orvanta_link_closure(${target} linked)
    if(widgets IN_LIST linked)
      list(APPEND crossings "${target} links Qt Widgets")
    endif()
  endforeach()
  if(crossings)
    list(JOIN crossings "\n  " text)
    list(JOIN ORVANTA_WIDGETS_TARGETS " and " allowed)
    message(FATAL_ERROR "Layering rule crossed:\n  ${text}\n"
      "Only ${allowed} may link Qt Widgets (see cmake/OrvantaBoundaries.cmake).")
  endif()
endfunction()

# Call once every target is defined.
function(orvanta_check_boundaries)
  orvanta_check_widgets_links()
  get_target_property(widgets_includes Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER widgets_includes INCLUDE REGEX "/QtWidgets$")
  orvanta_check_includes(${PROJECT_SOURCE_DIR} ${widgets_includes})

  orvanta_boundary_sources(${PROJECT_SOURCE_DIR} sources)
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  set(stamp ${PROJECT_BINARY_DIR}/orvanta_boundaries.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DORVANTA_ROOT=${PROJECT_SOURCE_DIR}
      -DORVANTA_WIDGETS_HEADERS=${widgets_includes}
      -P ${PROJECT_SOURCE_DIR}/cmake/OrvantaBoundaries.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/OrvantaBoundaries.cmake
    COMMENT "Checking the layering rules"
    VERBATIM)
  add_custom_target(orvanta_boundaries ALL DEPENDS ${stamp})
endfunction()
