# Targets that run the programs: "run" shows one run of each, and
# "record-outputs" keeps what each writes for every test input, so that
# builds can be compared byte for byte.
add_custom_target(run
  COMMAND ${CMAKE_COMMAND} -DCONDCALC=$<TARGET_FILE:condcalc>
          -DFLOATCALC=$<TARGET_FILE:floatcalc>
          -DFLOATCALC_INPUT=${PROJECT_SOURCE_DIR}/floatcalc/sample.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/run_programs.cmake
  DEPENDS condcalc floatcalc
  USES_TERMINAL)

list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
add_custom_target(record-outputs
  COMMAND ${CMAKE_COMMAND} -DCONDCALC=$<TARGET_FILE:condcalc>
          -DFLOATCALC=$<TARGET_FILE:floatcalc> "-DEMULATOR=${emulator}"
          -DFLOATCALC_SAMPLE=${PROJECT_SOURCE_DIR}/floatcalc/sample.txt
          -DINPUT_DIR=${PROJECT_SOURCE_DIR}/tests/inputs
          -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/outputs
          -P ${PROJECT_SOURCE_DIR}/cmake/record_outputs.cmake
  DEPENDS condcalc floatcalc
  VERBATIM)
