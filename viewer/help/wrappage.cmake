# Wraps one page of the manual in the frame all pages share (page.html.in):
# the head, the style sheet and the line back to the contents. A page's
# source holds only its body, which opens with its <h1> heading; the
# heading's text is also the page's title.
#
#   cmake -DPAGE=<page source> -DFRAME=<page.html.in> -DOUTPUT=<page> -P wrappage.cmake
#
# The output is rewritten only when it changes, so the help is regenerated
# only for real edits.
foreach(argument PAGE FRAME OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "wrappage.cmake: -D${argument}=... is missing")
  endif()
endforeach()

file(READ "${PAGE}" body)
# A title is plain text: a heading with markup in it cannot be one.
if(NOT body MATCHES "^<h1>([^<]+)</h1>\n")
  message(FATAL_ERROR "${PAGE}: the page must open with an <h1> heading of plain text, which gives its title")
endif()
set(title "${CMAKE_MATCH_1}")
configure_file("${FRAME}" "${OUTPUT}" @ONLY)
