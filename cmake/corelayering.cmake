# Fails when a file of the core includes widget code (a Qt Widgets or Qt
# PrintSupport header in any spelling, the main window, the pages' kit, or a
# header of the interface), or includes a header of a core folder above its
# own. The core folders lie in layers, each one using only those below it:
#   platform < bases < card < search < exchange < reports < backup < shell
# so that no two folders include each other. INPUT sets FILES (the core's
# files), WIDGET_DIRS, SRC and UI_HEADERS (see widgetheaders.cmake); STAMP
# is touched when all pass.
cmake_minimum_required(VERSION 3.22)
include(${INPUT})
include(${CMAKE_CURRENT_LIST_DIR}/widgetheaders.cmake)
set(layers platform bases card search exchange reports backup shell)

# The layer of a path below SRC ("card/pictures.h"), -1 outside the layers.
function(vitro_layer path result)
  set(layer -1)
  if(path MATCHES "^([^/]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" layer)
  endif()
  set(${result} ${layer} PARENT_SCOPE)
endfunction()

set(offenders "")
set(upward "")
foreach(file ${FILES})
  file(RELATIVE_PATH own ${SRC} ${file})
  vitro_layer(${own} own_layer)
  vitro_included_headers(${file} headers)
  foreach(header ${headers})
    vitro_is_widget_header(${header} "${WIDGET_DIRS}" ${SRC} "${UI_HEADERS}" widget)
    if(widget)
      string(APPEND offenders "\n  ${file}: ${header}")
      continue()
    endif()
    vitro_layer(${header} header_layer)
    if(own_layer GREATER_EQUAL 0 AND header_layer GREATER own_layer)
      string(APPEND upward "\n  ${own}: ${header}")
    endif()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "The core may not include widget code:${offenders}")
endif()
if(upward)
  list(JOIN layers " < " order)
  message(FATAL_ERROR "A core folder may include only its own headers and those of the folders below it "
                      "(${order}); these include a folder above their own:${upward}")
endif()
file(TOUCH ${STAMP})
