# Reads a count and that many integers with getint, then a float with
# getfloat; times the sum of the integers; writes the sum, the float, the
# array, and the count and the float through putf.  x86-64, System V ABI.
        .text
        .globl  main
        .type   main, @function
main:
        # Four pushes and eight bytes of room keep %rsp 16-byte aligned
        # at every call; the float is kept at (%rsp).
        push    %rbx                    # the count
        push    %r12                    # the index
        push    %r13                    # the array
        push    %r14                    # the sum
        sub     $8, %rsp
        call    getint@PLT              # an int comes back in %eax
        mov     %eax, %ebx
        cmp     $16, %ebx               # the array holds 16
        jle     1f
        mov     $16, %ebx
1:      xor     %r12d, %r12d
        lea     values(%rip), %r13
2:      cmp     %ebx, %r12d
        jge     3f
        call    getint@PLT
        movslq  %r12d, %rcx
        mov     %eax, (%r13,%rcx,4)
        inc     %r12d
        jmp     2b
3:      call    getfloat@PLT            # a float comes back in %xmm0
        movss   %xmm0, (%rsp)
        mov     $1, %edi                # the first int argument in %edi
        call    _vexa_starttime@PLT
        xor     %r12d, %r12d
        xor     %r14d, %r14d
4:      cmp     %ebx, %r12d
        jge     5f
        movslq  %r12d, %rcx
        add     (%r13,%rcx,4), %r14d
        inc     %r12d
        jmp     4b
5:      mov     $2, %edi
        call    _vexa_stoptime@PLT
        mov     %r14d, %edi
        call    putint@PLT
        mov     $'\n', %edi
        call    putch@PLT
        movss   (%rsp), %xmm0           # a float argument in %xmm0
        call    putfloat@PLT
        mov     $'\n', %edi
        call    putch@PLT
        mov     %ebx, %edi              # the count first, the array second
        mov     %r13, %rsi
        call    putarray@PLT
        lea     format(%rip), %rdi
        mov     %ebx, %esi
        cvtss2sd (%rsp), %xmm0          # a variadic float travels as a double,
        mov     $1, %eax                # and %al counts the vector registers used
        call    putf@PLT
        xor     %eax, %eax
        add     $8, %rsp
        pop     %r14
        pop     %r13
        pop     %r12
        pop     %rbx
        ret
        .size   main, .-main

        .section .rodata
format: .string "%d %a\n"

        .bss
        .balign 4
values: .zero   64

        .section .note.GNU-stack, "", @progbits
