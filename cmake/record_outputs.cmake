# Runs both programs, floatcalc once on each input file, and keeps what
# each run wrote and its exit status, so that builds can be compared byte
# for byte.  EMULATOR is a "|"-separated command line, empty for a native
# build.
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})

function(record name program input)
  execute_process(COMMAND ${emulator} ${program} INPUT_FILE ${input}
    OUTPUT_FILE ${OUTPUT_DIR}/${name}.stdout ERROR_FILE ${OUTPUT_DIR}/${name}.stderr
    RESULT_VARIABLE status)
  file(WRITE ${OUTPUT_DIR}/${name}.status "${status}\n")
endfunction()

record(condcalc ${CONDCALC} /dev/null)
file(GLOB inputs ${INPUT_DIR}/*.txt)
foreach(input IN LISTS inputs)
  get_filename_component(name ${input} NAME_WE)
  record(floatcalc-${name} ${FLOATCALC} ${input})
endforeach()
