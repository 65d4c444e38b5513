# The target "run" shows one run of each program, its two streams and its
# exit status apart.
add_custom_target(run
  COMMAND ${CMAKE_COMMAND} -DCONDCALC=$<TARGET_FILE:condcalc>
          -DFLOATCALC=$<TARGET_FILE:floatcalc>
          -DFLOATCALC_INPUT=${PROJECT_SOURCE_DIR}/floatcalc/sample.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/run_programs.cmake
  DEPENDS condcalc floatcalc
  USES_TERMINAL)
