# cmake -DIN=<header> -DOUT=<file> -DHEADERS=<a.h,b.h,...> -P host_header.cmake
#
# One header as a host gets it: each of the component's headers it includes
# ("platform/vb/export.h") is included as <kestrum/platform/vb/export.h>, so
# a host needs one include folder and its own folders of the same names
# (platform/, host/) never meet the component's. Every header it includes
# in quotes must be one of HEADERS, the headers installed with it.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} text)
string(REPLACE "," ";" installed "${HEADERS}")
string(REGEX MATCHALL "#[ \t]*include[ \t]+\"[^\"]+\"" includes "${text}")
foreach(include IN LISTS includes)
  string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" included "${include}")
  if(NOT included IN_LIST installed)
    message(FATAL_ERROR "${IN} includes \"${included}\", which is not installed with it")
  endif()
endforeach()
string(REGEX REPLACE "#([ \t]*)include([ \t]+)\"([^\"]+)\"" "#\\1include\\2<kestrum/\\3>"
       text "${text}")
file(WRITE ${OUT} "${text}")
