/* What a Windows program reading our settings files through the system's profile API sees, as the
 * engine reads them. Built with the cross compiler and run under Wine by the tests.
 *
 *   profileDump.exe <ini file> <lookups file>
 *
 * First every section the API lists and, in each, every key the section API lists, each looked up by
 * GetPrivateProfileStringA with the names as listed:
 *   E <section> TAB <key> TAB <value>
 * Then one lookup per line of the lookups file ("section TAB key", names spelled as the caller wants
 * them looked up, letter case included):
 *   L <section> TAB <key> TAB <value>       or       M <section> TAB <key>     when there is no value
 * Text is the file's bytes (the ANSI code page); a backslash, a tab and any byte below 0x20 are
 * written as \\, \t and \xHH so that one entry is always one line. A value that fills the buffer is
 * reported as C instead of E, or T instead of L: the reader could not have seen all of it. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define BIG (1 << 20)

/* A value that no front end writes: tells a missing key from an empty value. */
static const char missing[] = "\x01<missing>\x01";

static void put(const char* s) {
  for (const unsigned char* p = (const unsigned char*)s; *p; ++p) {
    if (*p == '\\') {
      fputs("\\\\", stdout);
    } else if (*p == '\t') {
      fputs("\\t", stdout);
    } else if (*p < 0x20) {
      printf("\\x%02X", *p);
    } else {
      putchar(*p);
    }
  }
}

static void lookUp(char kind, char cutKind, const char* file, const char* section, const char* key, char* value) {
  const DWORD n = GetPrivateProfileStringA(section, key, missing, value, BIG, file);
  if (strcmp(value, missing) == 0) {
    putchar('M');
  } else {
    putchar(n >= BIG - 2 ? cutKind : kind);
  }
  putchar(' ');
  put(section);
  putchar('\t');
  put(key);
  if (strcmp(value, missing) != 0) {
    putchar('\t');
    put(value);
  }
  putchar('\n');
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: profileDump <ini file> <lookups file>\n");
    return 2;
  }
  /* One entry ends with one LF, whatever the C library's text mode would make of it. */
  _setmode(_fileno(stdout), _O_BINARY);
  /* A relative name would send the API to the Windows folder. */
  char file[MAX_PATH];
  if (!GetFullPathNameA(argv[1], sizeof file, file, NULL)) return 2;
  char* names = malloc(BIG);
  char* entries = malloc(BIG);
  char* value = malloc(BIG);
  if (!names || !entries || !value) return 2;

  GetPrivateProfileSectionNamesA(names, BIG, file);
  for (const char* section = names; *section; section += strlen(section) + 1) {
    GetPrivateProfileSectionA(section, entries, BIG, file);
    for (const char* entry = entries; *entry; entry += strlen(entry) + 1) {
      char key[4096];
      const char* eq = strchr(entry, '=');
      const size_t len = eq ? (size_t)(eq - entry) : strlen(entry);
      if (len >= sizeof key) continue;
      memcpy(key, entry, len);
      key[len] = 0;
      lookUp('E', 'C', file, section, key, value);
    }
  }

  FILE* lookups = fopen(argv[2], "rb");
  if (!lookups) {
    fprintf(stderr, "profileDump: cannot open %s\n", argv[2]);
    return 2;
  }
  char line[8192];
  while (fgets(line, sizeof line, lookups)) {
    line[strcspn(line, "\r\n")] = 0;
    char* tab = strchr(line, '\t');
    if (!tab) continue;
    *tab = 0;
    lookUp('L', 'T', file, line, tab + 1, value);
  }
  fclose(lookups);
  fflush(stdout);
  return 0;
}
