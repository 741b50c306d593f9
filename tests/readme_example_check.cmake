# The program shown in README.md under "Using qen from C++" is the file
# examples/library/settings.cpp, byte for byte, so the README cannot show a
# program that no longer builds. Needs README and EXAMPLE.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
set(marker "<!-- examples/library/settings.cpp -->\n```cpp\n")
string(FIND "${readme}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no block marked examples/library/settings.cpp")
endif()
string(LENGTH "${marker}" marker_length)
math(EXPR start "${start} + ${marker_length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL example)
  message(FATAL_ERROR "README.md shows another program than examples/library/settings.cpp")
endif()
