# Makes the Debian package's documentation from the repository's own:
#   cmake -DCHANGELOG=CHANGELOG.md -DLICENSE=LICENSE -DMAINTAINER="..."
#         -DPACKAGE=parvex -DVERSION=3.5.0 -DOUT=dir -P debian_docs.cmake
# writes dir/changelog (the Debian changelog format), dir/copyright (the
# machine-readable copyright format, with the licence's text from LICENSE)
# and dir/version, the version of the changelog's first entry: VERSION, or
# VERSION+unreleased when CHANGELOG.md begins with an "## Unreleased"
# section, which becomes an entry of that version dated SOURCE_DATE_EPOCH
# (the commit's time when cpack runs).

# The day of the week of a date, as the changelog's trailer names it
# (Zeller's congruence, for the Gregorian calendar).
function(day_of_week year month day out)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# One entry: its heading, its items, its trailer.
function(entry_trailer date out)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" ok "${date}")
  if(NOT ok)
    message(FATAL_ERROR "${CHANGELOG}: the date '${date}' is not YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  day_of_week(${year} ${month} ${day} weekday)
  math(EXPR m "${month} - 1")
  list(GET months ${m} monthName)
  set(${out} "\n -- ${MAINTAINER}  ${weekday}, ${day} ${monthName} ${year} 00:00:00 +0000\n"
      PARENT_SCOPE)
endfunction()

file(STRINGS "${CHANGELOG}" lines ENCODING UTF-8)
set(changelog "")
set(trailer "")
set(first "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) - (.+)$" OR line STREQUAL "## Unreleased")
    string(APPEND changelog "${trailer}")
    if(NOT changelog STREQUAL "")
      string(APPEND changelog "\n")
    endif()
    if(line STREQUAL "## Unreleased")
      if(NOT changelog STREQUAL "")
        message(FATAL_ERROR "${CHANGELOG}: the Unreleased section is not the first")
      endif()
      set(first "${VERSION}+unreleased")
      string(APPEND changelog "${PACKAGE} (${first}) UNRELEASED; urgency=medium\n\n")
      string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
      set(trailer "\n -- ${MAINTAINER}  ${now}\n")
    else()
      if(first STREQUAL "")
        set(first "${CMAKE_MATCH_1}")
      endif()
      string(APPEND changelog "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      entry_trailer("${CMAKE_MATCH_2}" trailer)
    endif()
  elseif(trailer STREQUAL "")
    # The file's own heading and introduction, before the first version.
  elseif(line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${CHANGELOG}: a line that is no heading nor item: '${line}'")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG} names no version")
endif()
string(APPEND changelog "${trailer}")
string(FIND "${changelog}" "UNRELEASED; urgency=medium\n\n\n" empty)
if(NOT empty EQUAL -1)
  message(FATAL_ERROR "${CHANGELOG}: the Unreleased section lists nothing")
endif()
file(WRITE "${OUT}/changelog" "${changelog}")
file(WRITE "${OUT}/version" "${first}")

# The copyright file: its header, then the licence's text as a paragraph of
# continuation lines (an empty line as " .").
file(STRINGS "${LICENSE}" licence ENCODING UTF-8)
set(text "")
set(holder "")
foreach(line IN LISTS licence)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(NOT holder STREQUAL "")
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" text "${text}")
file(WRITE "${OUT}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PACKAGE}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "${text}")
