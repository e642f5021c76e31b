# Hooks interrupt 21h, chaining to the handler before it, and leaves it hooked. It exits with the
# number of calls that it has seen, or with 99 when flags or stack come back wrong.
        .include "dos.inc"
        dos 0x3521
        mov [previous], bx
        mov [previous + 2], es
        mov dx, offset handler
        dos 0x2521

        mov bx, 17
        clc
        dos 0x3E00                      # not open
        jnc wrong
        mov bx, 4
        stc
        dos 0x3E00
        jc wrong

        mov bp, sp
        mov ax, 0
        mov cx, 1
        int 0x25                        # drive A: is empty
        jnc wrong
        popf
        cmp bp, sp
        jne wrong

        mov al, [calls]
        exit_with_al
wrong:  dos 0x4C63

handler:
        inc byte ptr cs:[calls]
        jmp dword ptr cs:[previous]

previous: .long 0
calls:    .byte 0
