# The program shown in README.md under "Using qen from C++" is the file
# examples/library/settings.cpp, byte for byte, so the README cannot show a
# program that no longer builds; the same for other documents and examples.
# Needs README (the document) and EXAMPLE; MARKER names the block, the
# settings example by default.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
if(NOT DEFINED MARKER)
  set(MARKER examples/library/settings.cpp)
endif()
set(marker "<!-- ${MARKER} -->\n```cpp\n")
string(FIND "${readme}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README} has no block marked ${MARKER}")
endif()
string(LENGTH "${marker}" marker_length)
math(EXPR start "${start} + ${marker_length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL example)
  message(FATAL_ERROR "${README} shows another program than ${MARKER}")
endif()
