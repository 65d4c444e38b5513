# Reads a count and that many integers with getarray into an array on the
# stack, then a float with getfloat; times the sum of the integers; writes
# the sum, the float, the array, and the count and the float through putf;
# exits with the count as its status.  RISC-V 64, LP64D ABI.
        .text
        .globl  main
        .type   main, @function
main:
        # A 112-byte frame keeps sp 16-byte aligned at every call.  The
        # array takes 0-63(sp): getarray is not bounded, so the input must
        # hold at most 16 integers.
        addi    sp, sp, -112
        sd      ra, 104(sp)
        sd      s0, 96(sp)              # the count
        sd      s1, 88(sp)              # the index
        sd      s2, 80(sp)              # the sum
        fsd     fs0, 72(sp)             # the float, kept across calls
        mv      a0, sp                  # the array alone; the count comes back in a0
        call    getarray
        mv      s0, a0
        call    getfloat                # a float comes back in fa0
        fmv.s   fs0, fa0                # fs0-fs11 survive a call
        li      a0, 1                   # the first int argument in a0
        call    _vexa_starttime
        li      s1, 0
        li      s2, 0
1:      bge     s1, s0, 2f
        slli    t0, s1, 2
        add     t0, sp, t0
        lw      t1, 0(t0)
        addw    s2, s2, t1
        addi    s1, s1, 1
        j       1b
2:      li      a0, 2
        call    _vexa_stoptime
        mv      a0, s2
        call    putint
        li      a0, '\n'
        call    putch
        fmv.s   fa0, fs0                # a float argument in fa0
        call    putfloat
        li      a0, '\n'
        call    putch
        mv      a0, s0                  # the count first, the array second
        mv      a1, sp
        call    putarray
        lla     a0, format              # the string's address, relative to pc
        mv      a1, s0
        fcvt.d.s ft0, fs0               # a variadic float travels as a double,
        fmv.x.d a2, ft0                 # and in an integer register
        call    putf
        mv      a0, s0                  # main's result is the exit status
        ld      ra, 104(sp)
        ld      s0, 96(sp)
        ld      s1, 88(sp)
        ld      s2, 80(sp)
        fld     fs0, 72(sp)
        addi    sp, sp, 112
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .section .note.GNU-stack, "", @progbits
