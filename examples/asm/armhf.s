@ Reads a count and that many integers with getarray into an array on the
@ stack, then a float with getfloat; times the sum of the integers; writes
@ the sum, the float, the array, and the count and the float through putf;
@ exits with the count as its status.  32-bit Arm, AAPCS with VFP
@ arguments (armhf), in Arm state.
        .syntax unified
        .arch   armv7-a
        .fpu    vfpv3-d16
        .arm
        .text
        .globl  main
        .type   main, %function
main:
        @ 16 bytes of core registers, 8 of d8 and 72 of room keep sp 8-byte
        @ aligned at every call.  The array takes sp to sp+63: getarray is
        @ not bounded, so the input must hold at most 16 integers.
        push    {r4, r5, r6, lr}        @ the count, the index, the sum
        vpush   {d8}                    @ the float, kept in s16 across calls
        sub     sp, sp, #72
        mov     r0, sp                  @ the array alone; the count comes back in r0
        bl      getarray
        mov     r4, r0
        bl      getfloat                @ a float comes back in s0
        vmov.f32 s16, s0                @ d8-d15 survive a call
        mov     r0, #1                  @ the first int argument in r0
        bl      _vexa_starttime
        mov     r5, #0
        mov     r6, #0
1:      cmp     r5, r4
        bge     2f
        ldr     r1, [sp, r5, lsl #2]
        add     r6, r6, r1
        add     r5, r5, #1
        b       1b
2:      mov     r0, #2
        bl      _vexa_stoptime
        mov     r0, r6
        bl      putint
        mov     r0, #'\n'
        bl      putch
        vmov.f32 s0, s16                @ a float argument in s0
        bl      putfloat
        mov     r0, #'\n'
        bl      putch
        mov     r0, r4                  @ the count first, the array second
        mov     r1, sp
        bl      putarray
        @ The string's address from its distance to the pc, which reads 8
        @ bytes ahead in Arm state; "ldr r0, =format" would put an absolute
        @ address in the text, which the position-independent program must
        @ then have relocated at run time.
        movw    r0, #:lower16:(format - (3f + 8))
        movt    r0, #:upper16:(format - (3f + 8))
3:      add     r0, pc, r0
        mov     r1, r4
        vcvt.f64.f32 d0, s16            @ a variadic float travels as a double,
        vmov    r2, r3, d0              @ in the core register pair r2:r3
        bl      putf
        mov     r0, r4                  @ main's result is the exit status
        add     sp, sp, #72
        vpop    {d8}
        pop     {r4, r5, r6, pc}
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .section .note.GNU-stack, "", %progbits
