# Serves a drive itself, as a network shell does: marks D: as remote in its current-directory
# structure and answers an open on interrupt 2Fh. It exits with the date that DOS then reports for
# the file, which is 77, or with 99.
        .include "dos.inc"
        .equ CURRENT_DIRECTORIES, 0x16  # in the list of lists
        .equ FLAGS_OF_D, 3 * 88 + 0x43
        .equ ENTRY_DATE, 0x0F

        dos 0x5200
        les bx, es:[bx + CURRENT_DIRECTORIES]
        mov word ptr es:[bx + FLAGS_OF_D], 0xC000
        mov dx, offset handler
        dos 0x252F

        mov dx, offset name
        dos 0x3D00
        jc wrong
        mov bx, ax
        dos 0x5700
        mov al, dl
        exit_with_al
wrong:  dos 0x4C63

handler:
        mov word ptr es:[di + ENTRY_DATE], 77
        clc
        retf 2

name:   .asciz "D:\\FILE"
