# A generated source is written when its text is new or changed, and left alone (its time too) when a
# configure asks for the same text again, so that a second configure rebuilds nothing.
# Arguments: HELPER (the file defining vesk_write_generated_source), FOLDER (a scratch folder).
include(${HELPER})

set(source "${FOLDER}/Generated.cpp")
file(REMOVE_RECURSE "${FOLDER}")
vesk_write_generated_source(${source} "// first\n")
file(READ ${source} text)
if(NOT text STREQUAL "// first\n")
    message(FATAL_ERROR "the source holds \"${text}\"")
endif()

# Dated back to 2001: a write would date it now.
execute_process(COMMAND touch -d "2001-01-01 00:00:00" ${source} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the source cannot be dated back")
endif()
vesk_write_generated_source(${source} "// first\n")
file(TIMESTAMP ${source} written "%Y")
if(NOT written STREQUAL "2001")
    message(FATAL_ERROR "the same text was written again (the source is of ${written})")
endif()

vesk_write_generated_source(${source} "// second\n")
file(READ ${source} text)
file(TIMESTAMP ${source} written "%Y")
if(NOT text STREQUAL "// second\n" OR written STREQUAL "2001")
    message(FATAL_ERROR "a changed text was not written: \"${text}\" of ${written}")
endif()
