/* The same three lines as record.inc, through a C run time. It also greets on standard output. */
#include <dos.h>
#include <stdio.h>
#include <string.h>

static void put_directory(FILE* out) {
  static char path[65];
  union REGS r;
  r.h.ah = 0x47;
  r.h.dl = 0;
  r.x.si = (unsigned)path;
  int86(0x21, &r, &r);
  r.h.ah = 0x19;
  int86(0x21, &r, &r);
  fprintf(out, "DIR=%c:\\%s\r\n", 'A' + r.h.al, path);
}

/* This run time has no getenv(). */
static void put_variable(FILE* out, char* start) {
  static char string[256];
  unsigned offset = 0;
  do {
    char* next = string;
    __set_es(__envseg);
    while ((*next++ = __peek_es(offset++)) != 0) continue;
    if (strncmp(string, start, strlen(start)) == 0) fprintf(out, "%s\r\n", string);
  } while (string[0] != 0);
}

int main(int argc, char** argv) {
  int i;
  FILE* out = fopen("C:\\RECORD.TXT", "r+b"); /* its mode "a" empties the file */
  if (out == NULL) out = fopen("C:\\RECORD.TXT", "wb");
  if (out == NULL || fseek(out, 0L, SEEK_END) != 0) return 99;
  fputs("TAIL=", out);
  for (i = 1; i < argc; ++i) fprintf(out, " %s", argv[i]);
  fputs("\r\n", out);
  put_directory(out);
  put_variable(out, "SKVRBASE=");
  printf("%d arguments\n", argc - 1);
  return fclose(out) == 0 ? 0 : 99;
}
