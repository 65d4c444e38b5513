// Reads a count and that many integers with getarray into an array on the
// stack, then a float with getfloat; times the sum of the integers; writes
// the sum, the float, the array, and the count and the float through putf;
// exits with the count as its status.  AArch64, AAPCS64.
        .text
        .globl  main
        .type   main, %function
main:
        // A 112-byte frame keeps sp 16-byte aligned, as it must always be.
        // The array takes sp+48 to sp+111: getarray is not bounded, so the
        // input must hold at most 16 integers.
        stp     x29, x30, [sp, #-112]!
        mov     x29, sp
        stp     x19, x20, [sp, #16]     // the count and the index
        str     x21, [sp, #32]          // the sum
        str     d8, [sp, #40]           // the float, kept in s8 across calls
        add     x0, sp, #48             // the array alone; the count comes back in w0
        bl      getarray
        mov     w19, w0
        bl      getfloat                // a float comes back in s0
        fmov    s8, s0                  // d8-d15 survive a call
        mov     w0, #1                  // the first int argument in w0
        bl      _vexa_starttime
        mov     w20, #0
        mov     w21, #0
        add     x9, sp, #48
1:      cmp     w20, w19
        b.ge    2f
        ldr     w1, [x9, w20, sxtw #2]
        add     w21, w21, w1
        add     w20, w20, #1
        b       1b
2:      mov     w0, #2
        bl      _vexa_stoptime
        mov     w0, w21
        bl      putint
        mov     w0, #'\n'
        bl      putch
        fmov    s0, s8                  // a float argument in s0
        bl      putfloat
        mov     w0, #'\n'
        bl      putch
        mov     w0, w19                 // the count first, the array second
        add     x1, sp, #48
        bl      putarray
        adrp    x0, format              // the string's page, then its offset in it
        add     x0, x0, :lo12:format
        mov     w1, w19
        fcvt    d0, s8                  // a variadic float travels as a double, in d0
        bl      putf
        mov     w0, w19                 // main's result is the exit status
        ldr     d8, [sp, #40]
        ldr     x21, [sp, #32]
        ldp     x19, x20, [sp, #16]
        ldp     x29, x30, [sp], #112
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .section .note.GNU-stack, "", %progbits
