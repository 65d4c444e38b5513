// Reads a count and that many integers with getint, then a float with
// getfloat; times the sum of the integers; writes the sum, the float, the
// array, and the count and the float through putf.  AArch64, AAPCS64.
        .text
        .globl  main
        .type   main, %function
main:
        // A 64-byte frame keeps sp 16-byte aligned, as it must always be.
        stp     x29, x30, [sp, #-64]!
        mov     x29, sp
        stp     x19, x20, [sp, #16]     // the count and the index
        stp     x21, x22, [sp, #32]     // the array and the float's bits
        str     x23, [sp, #48]          // the sum
        bl      getint                  // an int comes back in w0
        mov     w19, w0
        cmp     w19, #16                // the array holds 16
        b.le    1f
        mov     w19, #16
1:      mov     w20, #0
        adrp    x21, values
        add     x21, x21, :lo12:values
2:      cmp     w20, w19
        b.ge    3f
        bl      getint
        str     w0, [x21, w20, sxtw #2]
        add     w20, w20, #1
        b       2b
3:      bl      getfloat                // a float comes back in s0
        fmov    w22, s0
        mov     w0, #1                  // the first int argument in w0
        bl      _vexa_starttime
        mov     w20, #0
        mov     w23, #0
4:      cmp     w20, w19
        b.ge    5f
        ldr     w1, [x21, w20, sxtw #2]
        add     w23, w23, w1
        add     w20, w20, #1
        b       4b
5:      mov     w0, #2
        bl      _vexa_stoptime
        mov     w0, w23
        bl      putint
        mov     w0, #'\n'
        bl      putch
        fmov    s0, w22                 // a float argument in s0
        bl      putfloat
        mov     w0, #'\n'
        bl      putch
        mov     w0, w19                 // the count first, the array second
        mov     x1, x21
        bl      putarray
        adrp    x0, format
        add     x0, x0, :lo12:format
        mov     w1, w19
        fmov    s0, w22
        fcvt    d0, s0                  // a variadic float travels as a double, in d0
        bl      putf
        mov     w0, #0
        ldr     x23, [sp, #48]
        ldp     x21, x22, [sp, #32]
        ldp     x19, x20, [sp, #16]
        ldp     x29, x30, [sp], #64
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .bss
        .balign 4
values: .zero   64

        .section .note.GNU-stack, "", %progbits
