# cmake/ZorvCatalogue.cmake on catalogues written here: what a translator's
# tool may leave in a PO file is read as gettext reads it (strings joined,
# escapes kept, fuzzy and empty entries left out, obsolete ones skipped,
# semicolons and brackets kept), and what the window cannot use fails the
# build, naming the file's line.
#
#   cmake -DGENERATOR=cmake/ZorvCatalogue.cmake -DWORK=DIR -P CatalogueGeneratorTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(header "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n")
set(failures 0)

# Runs the generator on `po`; sets `rc`, `said` and `made` (the table).
function(generate name po)
  file(WRITE "${WORK}/${name}.po" "${po}")
  file(REMOVE "${WORK}/${name}.cpp")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DPO=${WORK}/${name}.po -DOUTPUT=${WORK}/${name}.cpp
    -DFUNCTION=testCatalogue -P "${GENERATOR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(made "")
  if(EXISTS "${WORK}/${name}.cpp")
    file(READ "${WORK}/${name}.cpp" made)
  endif()
  set(rc "${rc}" PARENT_SCOPE)
  # CMake wraps its messages: one line, single blanks.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  set(said "${said}" PARENT_SCOPE)
  set(made "${made}" PARENT_SCOPE)
endfunction()

function(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR f "${failures} + 1")
  set(failures ${f} PARENT_SCOPE)
endfunction()

# --- Read as gettext reads it.
generate(good "${header}#. A comment for translators.\n#: Unit1.cpp:42\nmsgid \"Connect\"\nmsgstr \"Pripojiť\"\n\n#, c-format\nmsgid \"\"\n\"Ver. \"\n\"%s\"\nmsgstr \"Verzia %s\"\n\nmsgid \"a \\\"q\\\" b\\\\c\\n\\tend\"\nmsgstr \"á \\\"q\\\" b\\\\c\\n\\tkoniec\"\n\nmsgid \"x; [y]\"\nmsgstr \"x; [ý]\"\n\n#, fuzzy\nmsgid \"Disconnect\"\nmsgstr \"Odpojiť\"\n\nmsgid \"Date\"\nmsgstr \"\"\n\n#~ msgid \"Old\"\n#~ msgstr \"Staré\"\n")
if(NOT rc EQUAL 0)
  fail("a good catalogue failed: ${said}")
endif()
foreach(row
    "{\"Connect\",\n     \"Pripojiť\"}"
    "{\"Ver. %s\",\n     \"Verzia %s\"}"
    "{\"a \\\"q\\\" b\\\\c\\n\\tend\",\n     \"á \\\"q\\\" b\\\\c\\n\\tkoniec\"}"
    "{\"x; [y]\",\n     \"x; [ý]\"}"
    "std::span<const CatalogueEntry> testCatalogue()")
  string(FIND "${made}" "${row}" at)
  if(at EQUAL -1)
    fail("the table lacks ${row}:\n${made}")
  endif()
endforeach()
foreach(left_out "Disconnect" "Date" "Old")
  string(FIND "${made}" "\"${left_out}\"" at)
  if(NOT at EQUAL -1)
    fail("the table holds ${left_out}, which it must leave out:\n${made}")
  endif()
endforeach()

# --- Refused, naming the line.
set(cases
  "placeholders|msgid \"Ver. %s\"\nmsgstr \"Verzia\"\n|good.po:5: the translation holds 0 %s, its English 1"
  "other placeholder|msgid \"%d texts\"\nmsgstr \"%d textov\"\n|:5: a placeholder other than %s"
  "escape|msgid \"A\"\nmsgstr \"\\x41\"\n|:5: an escape other than"
  "quote|msgid \"A\"\nmsgstr \"a\"b\"\n|:5: a quote inside a string is not escaped"
  "twice|msgid \"A\"\nmsgstr \"a\"\n\nmsgid \"A\"\nmsgstr \"b\"\n|:8: msgid \"A\" is given twice"
  "context|msgctxt \"menu\"\nmsgid \"A\"\nmsgstr \"a\"\n|:5: msgctxt: the window's texts have no contexts or plurals"
  "plural|msgid \"A\"\nmsgid_plural \"As\"\nmsgstr[0] \"a\"\n|:6: msgid_plural"
  "no msgstr|msgid \"A\"\n\nmsgid \"B\"\nmsgstr \"b\"\n|:5: a msgid without a msgstr"
  "stray|msgid \"A\"\nmsgstr \"a\"\nnonsense\n|:7: not a line of a PO file")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 body)
  list(GET parts 2 expected)
  string(REPLACE " " "_" file_name "${name}")
  generate(${file_name} "${header}${body}")
  string(REPLACE "good.po" "${file_name}.po" expected "${expected}")
  if(rc EQUAL 0)
    fail("${name}: accepted")
  elseif(NOT said MATCHES "${file_name}\\.po")
    fail("${name}: the refusal does not name the file: ${said}")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      fail("${name}: the refusal does not say '${expected}': ${said}")
    endif()
  endif()
  if(EXISTS "${WORK}/${file_name}.cpp")
    fail("${name}: a table was made")
  endif()
endforeach()

generate(no_charset "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n\nmsgid \"A\"\nmsgstr \"a\"\n")
if(rc EQUAL 0 OR NOT said MATCHES "no_charset.po:1: the header does not say charset=UTF-8")
  fail("a catalogue in ISO-8859-2 was not refused: ${said}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks of the catalogue generator failed")
endif()
message(STATUS "catalogue generator: every check passed")
