        .include "dos.inc"
        .equ ORIGIN, 0
        .include "record.inc"
