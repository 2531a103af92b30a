# Fails when a file of the core includes widget code: a Qt Widgets or Qt
# PrintSupport header in any spelling, the main window, or a header of the
# interface. INPUT sets FILES (the core's files), WIDGET_DIRS, SRC and
# UI_HEADERS (see widgetheaders.cmake); STAMP is touched when all pass.
cmake_minimum_required(VERSION 3.22)
include(${INPUT})
include(${CMAKE_CURRENT_LIST_DIR}/widgetheaders.cmake)
set(offenders "")
foreach(file ${FILES})
  vitro_included_headers(${file} headers)
  foreach(header ${headers})
    vitro_is_widget_header(${header} "${WIDGET_DIRS}" ${SRC} "${UI_HEADERS}" widget)
    if(widget)
      string(APPEND offenders "\n  ${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "The core may not include widget code:${offenders}")
endif()
file(TOUCH ${STAMP})
