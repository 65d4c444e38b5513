option(VXLIB_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# Options for every target of this project.  Contraction is turned off on
# the target itself so that no multiply-add is ever fused, whatever flags a
# parent project sets.
function(vxlib_target_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF C_STANDARD 99)
  target_compile_options(${target} PRIVATE
    -ffp-contract=off
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat-security -Wundef -Wcast-align
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
    $<$<BOOL:${VXLIB_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()
