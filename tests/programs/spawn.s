# Runs the command in its tail through the interpreter, and exits with that one's code plus 1.
        .include "dos.inc"
        mov sp, 0x1000
        mov bx, 0x100
        dos 0x4A00
        mov [tail_segment], ds
        mov dx, offset interpreter
        mov bx, offset block
        dos 0x4B00
        jc 1f
        dos 0x4D00
        inc al
1:      exit_with_al

interpreter:  .asciz "C:\\COMMAND.COM"
block:        .word 0, PSP_TAIL_LENGTH
tail_segment: .word 0
              .long 0, 0
