# Runs each program on its input and shows its two streams and its exit
# status apart, since a terminal would interleave them.
function(run_program program input)
  execute_process(COMMAND ${program} INPUT_FILE ${input}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  message("== ${program} < ${input}\n-- standard output:\n${out}\n-- standard error:\n${err}-- exit status: ${status}\n")
endfunction()

run_program(${CONDCALC} /dev/null)
run_program(${FLOATCALC} ${FLOATCALC_INPUT})
