# wrappage.cmake on pages of its own, in a frame of its own: a body reaches
# the page exactly as written, even where CMake would read something into it
# (list separators, variable references, @-names, backslashes), and a page
# that does not open with a plain heading stops the build.
#
#   cmake -DWRAPPAGE=<wrappage.cmake> -P wrappage_test.cmake

string(RANDOM LENGTH 12 tag)
set(temp "$ENV{TMPDIR}")
if(NOT temp)
  set(temp /tmp)
endif()
set(work "${temp}/wrappage_test_${tag}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/frame.in" "<title>@title@</title>\n@body@</html>\n")

set(failures 0)

# Wraps body as page name; sets wrapped to the page, or to FAILED when the
# script stopped.
function(wrap name body)
  file(WRITE "${work}/${name}.html" "${body}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPAGE=${work}/${name}.html -DFRAME=${work}/frame.in -DOUTPUT=${work}/out/${name}.html
      -P ${WRAPPAGE}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    file(READ "${work}/out/${name}.html" page)
    set(wrapped "${page}" PARENT_SCOPE)
  else()
    set(wrapped FAILED PARENT_SCOPE)
  endif()
endfunction()

function(expect name body expected)
  wrap(${name} "${body}")
  if(NOT wrapped STREQUAL expected)
    message(SEND_ERROR "${name}: expected\n[${expected}]\ngot\n[${wrapped}]")
  endif()
endfunction()

set(heading "<h1>Tom &amp; Jerry; \"two\" of them</h1>\n")
expect(verbatim
  "${heading}\n<p>a;b \${title} @title@ @body@ C:\\dir\\</p>\n"
  "<title>Tom &amp; Jerry; \"two\" of them</title>\n${heading}\n<p>a;b \${title} @title@ @body@ C:\\dir\\</p>\n</html>\n")
expect(markup_in_heading "<h1>The <b>chart</b></h1>\n<p>x</p>\n" FAILED)
expect(text_before_heading "<p>x</p>\n<h1>Chart</h1>\n" FAILED)
expect(empty_heading "<h1></h1>\n<p>x</p>\n" FAILED)
expect(no_page_at_all "" FAILED)

file(REMOVE_RECURSE "${work}")
