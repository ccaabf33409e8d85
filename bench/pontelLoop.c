/* The engine's side of the Wine notification bench: loads Pontel.dll from its own folder and makes the
   close notification ROUNDS times, one after the other, as a game's script would; prints the time of
   each call in microseconds, one a line, and "found N" for the calls that found the menu.
     pontelLoop.exe ROUNDS */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

typedef int(__cdecl* Notification)(void);

int main(int argc, char** argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 1000;
  if (rounds < 1 || rounds > 1000000) rounds = 1000;
  HMODULE library = LoadLibraryA("Pontel.dll");
  Notification close = library ? (Notification)(void*)GetProcAddress(library, "Pontel_sendAcknexClose") : NULL;
  if (!close) {
    fprintf(stderr, "Pontel.dll or its close notification not found: error %lu\n", GetLastError());
    return 2;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  int found = 0;
  for (int i = 0; i < rounds; ++i) {
    QueryPerformanceCounter(&start);
    found += close() == 1024;
    QueryPerformanceCounter(&end);
    printf("%lld\n", (long long)((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart));
  }
  printf("found %d\n", found);
  return 0;
}
