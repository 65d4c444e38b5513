# Runs each program as a user would, so that its standard output, standard
# error and exit status show on the terminal.
foreach(program IN ITEMS CONDCALC)
  message(STATUS "${${program}}")
  execute_process(COMMAND ${${program}} RESULT_VARIABLE status)
  message(STATUS "exit status ${status}")
endforeach()
