# What the tests of the source checks share: they write a small tree with the repository's layout, run the
# check (CHECK, with PYTHON) on it and read what it reported. TREE is the scratch folder, emptied first.

get_filename_component(check_name "${CHECK}" NAME)

function(write path text)
    file(WRITE "${TREE}/${path}" "${text}\n")
endfunction()

function(run_check expected_status out_var)
    execute_process(COMMAND ${PYTHON} ${CHECK} --root ${TREE} OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL expected_status)
        message(FATAL_ERROR "${check_name} ended with ${status}, expected ${expected_status}:\n${out}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(expect_reported out text)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${check_name} did not report \"${text}\":\n${out}")
    endif()
endfunction()

# The report holds the problems and a summary line, one a line.
function(expect_problem_count out count)
    string(REGEX MATCHALL "\n" lines "${out}")
    list(LENGTH lines found)
    math(EXPR expected "${count} + 1")
    if(NOT found EQUAL expected)
        message(FATAL_ERROR "expected ${count} problems and the summary line:\n${out}")
    endif()
endfunction()

file(REMOVE_RECURSE "${TREE}")
