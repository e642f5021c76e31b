# It finds its data only if its one relocation has been made.
        .include "dos.inc"
        .equ ORIGIN, 32                 # the size of the header
        .equ STACK, 32                  # paragraphs

header: .ascii "MZ"
        .word (end - header) % 512, (end - header + 511) / 512
        .word 1, ORIGIN / 16            # relocations, paragraphs of header
        .word STACK, STACK              # least and most extra memory
        .word (end - image) / 16, STACK * 16
        .word 0                         # checksum
        .word start - image, 0
        .word table - header, 0
table:  .word start + 1 - image, 0

image:  .include "record.inc"
start:  mov ax, 0
        mov ds, ax
        jmp record
        .balign 16
end:
