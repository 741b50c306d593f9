# Writes the playground page: page.html with its style, its scripts, the
# compiled module and the example grammars put in place of the @...@ marks,
# so the page needs no other file and no network.
#   cmake -DSOURCE_DIR=<repository> -DMODULE=<qen_module.js> -DOUTPUT=<index.html> -P assemble_page.cmake
cmake_minimum_required(VERSION 3.25)
set(here ${SOURCE_DIR}/playground)

# Text inlined into a <script> or <style> element ends it early if it holds
# the element's end tag.
function(read_inlined path tag variable)
  file(READ ${path} content)
  string(TOLOWER "${content}" lowered)
  string(FIND "${lowered}" "</${tag}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${path} holds </${tag}, which would end the inlined element")
  endif()
  set(${variable} "${content}" PARENT_SCOPE)
endfunction()

# name|grammar|sample|options: the shipped grammars, each with a text it parses.
# The page is UTF-8 text, so a grammar that holds bytes of no UTF-8 sequence
# cannot be shown as it is: data/qenfmt.def.txt, whose literals include
# every byte value, is left out for that reason.
set(examples
  "arithmetic|examples/arithmetic/grammar.def.txt|examples/arithmetic/input.txt|"
  "csv|examples/csv/grammar.def.txt|examples/csv/input.txt|"
  "ini|examples/ini/grammar.def.txt|examples/ini/input.txt|"
  "json|data/json.def.txt|playground/samples/json.txt|strict single json-space")
set(example_elements "")
foreach(example IN LISTS examples)
  string(REPLACE "|" ";" fields "${example}")
  list(GET fields 0 name)
  list(GET fields 1 grammar)
  list(GET fields 2 sample)
  list(GET fields 3 options)
  read_inlined(${SOURCE_DIR}/${grammar} script grammar_text)
  read_inlined(${SOURCE_DIR}/${sample} script sample_text)
  string(APPEND example_elements
    "<script type=\"text/plain\" class=\"example\" data-name=\"${name}\" data-part=\"grammar\" data-options=\"${options}\">"
    "${grammar_text}</script>\n"
    "<script type=\"text/plain\" class=\"example\" data-name=\"${name}\" data-part=\"text\">${sample_text}</script>\n")
endforeach()

file(READ ${here}/page.html page)
read_inlined(${here}/page.css style style)
read_inlined(${MODULE} script module)
read_inlined(${here}/bindings.js script bindings)
read_inlined(${here}/worker.js script worker)
read_inlined(${here}/page.js script page_script)
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@EXAMPLES@" "${example_elements}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@BINDINGS@" "${bindings}" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
string(REPLACE "@PAGE@" "${page_script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
