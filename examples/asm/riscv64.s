# Reads a count and that many integers with getint, then a float with
# getfloat; times the sum of the integers; writes the sum, the float, the
# array, and the count and the float through putf.  RISC-V 64, LP64D ABI.
        .text
        .globl  main
        .type   main, @function
main:
        # A 64-byte frame keeps sp 16-byte aligned at every call.
        addi    sp, sp, -64
        sd      ra, 56(sp)
        sd      s0, 48(sp)              # the count
        sd      s1, 40(sp)              # the index
        sd      s2, 32(sp)              # the array
        sd      s3, 24(sp)              # the sum
        fsd     fs0, 16(sp)             # the float
        call    getint                  # an int comes back in a0
        mv      s0, a0
        li      t0, 16                  # the array holds 16
        ble     s0, t0, 1f
        li      s0, 16
1:      li      s1, 0
        lla     s2, values
2:      bge     s1, s0, 3f
        call    getint
        slli    t0, s1, 2
        add     t0, s2, t0
        sw      a0, 0(t0)
        addi    s1, s1, 1
        j       2b
3:      call    getfloat                # a float comes back in fa0
        fmv.s   fs0, fa0
        li      a0, 1                   # the first int argument in a0
        call    _vexa_starttime
        li      s1, 0
        li      s3, 0
4:      bge     s1, s0, 5f
        slli    t0, s1, 2
        add     t0, s2, t0
        lw      t1, 0(t0)
        addw    s3, s3, t1
        addi    s1, s1, 1
        j       4b
5:      li      a0, 2
        call    _vexa_stoptime
        mv      a0, s3
        call    putint
        li      a0, '\n'
        call    putch
        fmv.s   fa0, fs0                # a float argument in fa0
        call    putfloat
        li      a0, '\n'
        call    putch
        mv      a0, s0                  # the count first, the array second
        mv      a1, s2
        call    putarray
        lla     a0, format
        mv      a1, s0
        fcvt.d.s ft0, fs0               # a variadic float travels as a double,
        fmv.x.d a2, ft0                 # and in an integer register
        call    putf
        li      a0, 0
        ld      ra, 56(sp)
        ld      s0, 48(sp)
        ld      s1, 40(sp)
        ld      s2, 32(sp)
        ld      s3, 24(sp)
        fld     fs0, 16(sp)
        addi    sp, sp, 64
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .bss
        .balign 4
values: .zero   64

        .section .note.GNU-stack, "", @progbits
