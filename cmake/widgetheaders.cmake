# Whether an included header is widget code: a header of Qt Widgets or Qt
# PrintSupport in any spelling (dirs: the two modules' header folders), or
# a header of the program's interface (ui_headers: their full paths; src:
# the folder the program's includes start from).
function(vitro_is_widget_header header dirs src ui_headers result)
  set(widget FALSE)
  if(header MATCHES "^(QtWidgets|QtPrintSupport)(/|$)" OR header MATCHES "(^|/)ui/"
     OR header MATCHES "^shell/(controls/|pagekit/|mainwindow\\.h$)" OR "${src}/${header}" IN_LIST ui_headers)
    set(widget TRUE)
  else()
    foreach(dir ${dirs})
      if(EXISTS ${dir}/${header})
        set(widget TRUE)
      endif()
    endforeach()
  endif()
  set(${result} ${widget} PARENT_SCOPE)
endfunction()

# The headers a file includes, as written.
function(vitro_included_headers file result)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(headers "")
  foreach(line ${lines})
    if(line MATCHES "[<\"]([^>\"]+)[>\"]")
      list(APPEND headers "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} ${headers} PARENT_SCOPE)
endfunction()
