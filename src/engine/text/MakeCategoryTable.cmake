# Writes the table of Unicode general categories that UnicodeCategory.cpp includes, from
# the Unicode Character Database's UnicodeData.txt. Run as a script:
#   cmake -DUNICODE_DATA=/usr/share/unicode/UnicodeData.txt -DOUTPUT=table.inc -P MakeCategoryTable.cmake
#
# Each line of UnicodeData.txt is "code;name;category;..."; a block of many code points of
# one kind (CJK ideographs, Hangul syllables, private use) is two lines whose names end in
# ", First>" and ", Last>". The table holds one entry for each run of consecutive code
# points of one category, the runs that no line lists included (category Cn), in code point
# order, so that a code point's category is the entry of the last run starting at or below it.
cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${UNICODE_DATA}")
  message(FATAL_ERROR "no Unicode data at \"${UNICODE_DATA}\": install Debian's unicode-data")
endif()

file(READ "${UNICODE_DATA}" data)
# Down to "code:category", "code:category:First" or "code:category:Last" a line; the names
# and the other fields go (they hold no ':').
string(REGEX REPLACE "([0-9A-F]+);<[^;\n]*, First>;([A-Z][a-z]);[^\n]*" "\\1:\\2:First" data "${data}")
string(REGEX REPLACE "([0-9A-F]+);<[^;\n]*, Last>;([A-Z][a-z]);[^\n]*" "\\1:\\2:Last" data "${data}")
string(REGEX REPLACE "([0-9A-F]+);[^;\n]*;([A-Z][a-z]);[^\n]*" "\\1:\\2" data "${data}")
string(STRIP "${data}" data)
string(REPLACE "\n" ";" lines "${data}")

set(entries "")
set(count 0)
set(lastCategory "")
# The code point after the last one listed so far.
set(next 0)
set(blockFirst "")

macro(open_run first category)
  if(NOT "${category}" STREQUAL lastCategory)
    math(EXPR hex "${first}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND entries "    R(${hex}, ${category}),\n")
    math(EXPR count "${count} + 1")
    set(lastCategory "${category}")
  endif()
endmacro()

# The run of `category` from `first` to `last`, after Cn for the code points no line lists
# before it.
macro(add_run first last category)
  if(${first} GREATER next)
    open_run(${next} Cn)
  endif()
  open_run(${first} ${category})
  math(EXPR next "${last} + 1")
endmacro()

foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9A-F]+):([A-Z][a-z])(:First|:Last)?$")
    message(FATAL_ERROR "${UNICODE_DATA}: a line that is not \"code;name;category;...\": ${line}")
  endif()
  set(category ${CMAKE_MATCH_2})
  set(mark "${CMAKE_MATCH_3}")
  math(EXPR code "0x${CMAKE_MATCH_1}")
  if(code LESS next)
    message(FATAL_ERROR "${UNICODE_DATA}: U+${CMAKE_MATCH_1} is out of order")
  endif()
  if(mark STREQUAL ":First")
    if(NOT blockFirst STREQUAL "")
      message(FATAL_ERROR "${UNICODE_DATA}: a block opens at U+${CMAKE_MATCH_1} inside another")
    endif()
    set(blockFirst ${code})
    set(blockCategory ${category})
  elseif(mark STREQUAL ":Last")
    if(blockFirst STREQUAL "" OR NOT category STREQUAL blockCategory)
      message(FATAL_ERROR "${UNICODE_DATA}: the block ending at U+${CMAKE_MATCH_1} has no First line of its category")
    endif()
    add_run(${blockFirst} ${code} ${category})
    set(blockFirst "")
  elseif(NOT blockFirst STREQUAL "")
    message(FATAL_ERROR "${UNICODE_DATA}: the block from its First line has no Last line before U+${CMAKE_MATCH_1}")
  else()
    add_run(${code} ${code} ${category})
  endif()
endforeach()
if(NOT blockFirst STREQUAL "" OR count EQUAL 0)
  message(FATAL_ERROR "${UNICODE_DATA}: no category table can be made of it")
endif()
# Up to the end of the code space, what no line lists is Cn.
if(next LESS 1114112)
  open_run(${next} Cn)
endif()

file(WRITE "${OUTPUT}.new"
  "// Made by MakeCategoryTable.cmake from ${UNICODE_DATA}; not to be edited.\n"
  "// ${count} runs of code points of one general category, by their first code point.\n"
  "${entries}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
