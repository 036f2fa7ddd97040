# vesk_write_generated_source(<path> <text>)
# Writes a source the configure step generates, only when its text changes: a file written again at every
# configure would be newer than what was built from it, and the next build would compile it again.
function(vesk_write_generated_source path text)
    file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()
