# Runs both programs, floatcalc once on each input file, and keeps what
# each run wrote and its exit status, so that builds can be compared byte
# for byte.  EMULATOR is the command line that starts a program built for
# another architecture, empty for a native build.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})

function(record name program input)
  execute_process(COMMAND ${emulator} ${program} INPUT_FILE ${input}
    OUTPUT_FILE ${OUTPUT_DIR}/${name}.stdout ERROR_FILE ${OUTPUT_DIR}/${name}.stderr
    RESULT_VARIABLE status)
  file(WRITE ${OUTPUT_DIR}/${name}.status "${status}\n")
endfunction()

record(condcalc ${CONDCALC} /dev/null)
record(floatcalc-sample ${FLOATCALC} ${FLOATCALC_SAMPLE})
file(GLOB inputs ${INPUT_DIR}/*.txt)
foreach(input IN LISTS inputs)
  get_filename_component(name ${input} NAME_WE)
  record(floatcalc-${name} ${FLOATCALC} ${input})
endforeach()
