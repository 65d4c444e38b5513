/*
 * Runs the float program and exits with the status it returns.
 */
#include "floatcalc.hpp"

int main()
{
    return run_floatcalc();
}
