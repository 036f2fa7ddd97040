# Runs the replayer over the allocation probe's seed and passes only when the replay ends on the
# allocation limit: cmake -DREPLAYER=<fuzz_seeds> -DSEED=<file> -DBYTES=<size> -P ExpectAllocationRefused.cmake
execute_process(COMMAND ${REPLAYER} allocation_limit_probe ${SEED} RESULT_VARIABLE result ERROR_VARIABLE errors
    OUTPUT_QUIET)
if(result EQUAL 0 OR NOT errors MATCHES "allocation limit: ${BYTES} bytes asked for at once")
    message(FATAL_ERROR "the replayer gave a block of ${BYTES} bytes (exit ${result}): ${errors}")
endif()
