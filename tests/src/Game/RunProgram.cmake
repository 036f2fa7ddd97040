# Runs the program and checks what a run must show: exit status 0, "GAME END" as the last line of its
# standard output, no start-up failure, and the picture asked for.
# Arguments: PROGRAM, ARGS (a ;-list), PICTURE (optional, a file that must exist afterwards), EXPECT
# (optional, a |-list of texts the output must hold).
file(REMOVE "${PICTURE}")
execute_process(COMMAND ${PROGRAM} ${ARGS}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
message("${out}")
message("${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program ended with ${status}")
endif()
string(STRIP "${out}" stripped)
if(NOT stripped MATCHES "GAME END$")
    message(FATAL_ERROR "the output does not end with GAME END")
endif()
if("${out}${err}" MATCHES "Error while creating OpenGL context|did not start|No application object|ThreadSanitizer|runtime error")
    message(FATAL_ERROR "the run reported a failure")
endif()
if(PICTURE AND NOT EXISTS "${PICTURE}")
    message(FATAL_ERROR "no picture was written to ${PICTURE}")
endif()
string(REPLACE "|" ";" expected "${EXPECT}")
foreach(text IN LISTS expected)
    string(FIND "${out}${err}" "${text}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the output does not hold \"${text}\"")
    endif()
endforeach()
