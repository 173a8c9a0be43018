# SPDX-License-Identifier: MIT
# Writes the manual page quorvel.1 from the tool's own help texts, so that the page and
# `quorvel COMMAND --help` never disagree.
#   cmake -DTOOL=path/to/quorvel -DVERSION=1.0.0 -DOUT=quorvel.1 -P make-manpage.cmake

function(run_tool output)
  execute_process(COMMAND ${TOOL} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "'quorvel ${ARGN}' failed (${status})")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff: backslashes escaped, lines that start with a control character
# guarded, and the text set as it stands.
function(as_roff output text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "(^|\n)-" "\\1\\\\-" text "${text}")
  set(${output} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

run_tool(overview --help)
string(REGEX MATCH "\ncommands:\n(.*)\n\n" listing "${overview}")
string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([a-z0-9-]+) ")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()

set(page ".TH QUORVEL 1 \"\" \"quorvel ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nquorvel \\- barcode pictures, page overlays and print jobs from the command line\n")
string(APPEND page ".SH SYNOPSIS\n.B quorvel\n.I COMMAND\n[\\fIARGUMENTS\\fR]\n.br\n")
string(APPEND page ".B quorvel\n\\-\\-help | \\-\\-version\n")
string(APPEND page ".SH DESCRIPTION\nquorvel runs the functions of the quorvel library from the shell: the Japan Post\n")
string(APPEND page "customer barcode and EAN-13 as BMP pictures, pages drawn from a script of library\n")
string(APPEND page "calls to PNG or a printer, and the printers that printing can use.\n")
as_roff(text "${overview}")
string(APPEND page ".PP\n${text}")
string(APPEND page ".SH COMMANDS\n")
foreach(name IN LISTS names)
  run_tool(help ${name} --help)
  as_roff(text "${help}")
  string(APPEND page ".SS ${name}\n${text}")
endforeach()
string(APPEND page ".SH EXIT STATUS\n0 success; 1 refused input, or a failure while writing, drawing or printing;\n")
string(APPEND page "2 a usage error (an unknown option, a missing or bad option value, wrong operands).\n")
string(APPEND page ".SH SEE ALSO\nThe library's documentation in the README and docs/ of its source.\n")
file(WRITE "${OUT}" "${page}")
