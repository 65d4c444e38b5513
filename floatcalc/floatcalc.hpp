#pragma once

// The whole run of the float program: the checks, the array, the radius
// lines and the array line on standard output.  Returns the exit status:
// 0, or 1 after one line on standard error when the input cannot be read.
int run_floatcalc();
