/* SPDX-License-Identifier: MIT */
# int qvCallCdecl(const void *function, int count, const int *arguments, int *stackDelta)
# Pushes count 32-bit arguments right to left, calls the function, removes the arguments
# itself as a cdecl caller does, and stores how far the stack pointer then is from where it
# was before the pushes (0 when the callee left the stack to the caller).  Returns the
# callee's result.
        .text
        .globl  _qvCallCdecl
_qvCallCdecl:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        movl    12(%ebp), %ecx
        movl    16(%ebp), %esi
        movl    %esp, %edi
1:      testl   %ecx, %ecx
        jz      2f
        decl    %ecx
        pushl   (%esi,%ecx,4)
        jmp     1b
2:      movl    8(%ebp), %edx
        call    *%edx
        movl    12(%ebp), %ecx
        leal    (%esp,%ecx,4), %esp
        movl    %esp, %edx
        subl    %edi, %edx
        movl    %edi, %esp
        movl    20(%ebp), %ecx
        movl    %edx, (%ecx)
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        ret
