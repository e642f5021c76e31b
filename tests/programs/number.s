# Reads a decimal number from its tail. It exits with it, or reports it as an install program does.
        .include "dos.inc"
        mov si, PSP_TAIL
        xor bx, bx
next:   lodsb
        cmp al, ' '
        je next
        sub al, '0'
        cmp al, 9
        ja done
        cbw
        imul bx, bx, 10
        add bx, ax
        jmp next
done:
        .if REPORT
        mov ax, 0xCFFF
        int 0x2F
        xor bl, bl
        .endif
        mov al, bl
        exit_with_al
