# The libraries of the source tree's layers, each linking only to the layers below it.
#
#   glowmere_layer(<target> FOLDERS <folder>... [LINKS <library>...])
#
# makes the shared library <target> of the sources its folders add. Its headers are
# included from the source root ("panel/ManualController.h"), but the root itself is on
# no library's include path: each folder is reached through a directory of the build that
# holds only a link to that folder, given to the library and to whatever links to it. A
# layer therefore sees its own headers and those of the layers it links to, and an
# include of a higher layer's header does not build.
function(glowmere_layer target)
  cmake_parse_arguments(L "" "" "FOLDERS;LINKS" ${ARGN})
  add_library(${target} SHARED)
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS L_FOLDERS)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
  target_link_libraries(${target} PUBLIC glowmere_strict ${L_LINKS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()
