# Reads a count and that many integers with getarray into an array on the
# stack, then a float with getfloat; times the sum of the integers; writes
# the sum, the float, the array, and the count and the float through putf;
# exits with the count as its status.  x86-64, System V ABI.
        .text
        .globl  main
        .type   main, @function
main:
        # Three pushes and 80 bytes of room keep %rsp 16-byte aligned at
        # every call.  The array takes 0-63(%rsp): getarray is not bounded,
        # so the input must hold at most 16 integers.  No vector register
        # is kept across a call, so the float is kept at 64(%rsp).
        push    %rbx                    # the count
        push    %r12                    # the index
        push    %r13                    # the sum
        sub     $80, %rsp
        mov     %rsp, %rdi              # the array alone; the count comes back in %eax
        call    getarray@PLT
        mov     %eax, %ebx
        call    getfloat@PLT            # a float comes back in %xmm0
        movss   %xmm0, 64(%rsp)
        mov     $1, %edi                # the first int argument in %edi
        call    _vexa_starttime@PLT
        xor     %r12d, %r12d
        xor     %r13d, %r13d
1:      cmp     %ebx, %r12d
        jge     2f
        movslq  %r12d, %rcx
        add     (%rsp,%rcx,4), %r13d
        inc     %r12d
        jmp     1b
2:      mov     $2, %edi
        call    _vexa_stoptime@PLT
        mov     %r13d, %edi
        call    putint@PLT
        mov     $'\n', %edi
        call    putch@PLT
        movss   64(%rsp), %xmm0         # a float argument in %xmm0
        call    putfloat@PLT
        mov     $'\n', %edi
        call    putch@PLT
        mov     %ebx, %edi              # the count first, the array second
        mov     %rsp, %rsi
        call    putarray@PLT
        lea     format(%rip), %rdi      # the string's address, relative to %rip
        mov     %ebx, %esi
        cvtss2sd 64(%rsp), %xmm0        # a variadic float travels as a double,
        mov     $1, %eax                # and %al counts the vector registers used
        call    putf@PLT
        mov     %ebx, %eax              # main's result is the exit status
        add     $80, %rsp
        pop     %r13
        pop     %r12
        pop     %rbx
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .section .note.GNU-stack, "", @progbits
