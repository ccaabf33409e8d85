/* Plays the engine towards Pontel.dll under Wine: loads the library by name, as the engine does from its
   own folder, finds one export by name and by ordinal, and calls it as a C function.
     pontelCall.exe <export name> <ordinal>
   Prints "<result> <milliseconds the call took>". Exit 2 when the library or the export is not found,
   or when its name and its ordinal lead to different functions (the reason on stderr). */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int(__cdecl* EngineEntry)(void* engineInterface);
typedef int(__cdecl* Notification)(void);

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: pontelCall.exe <export name> <ordinal>\n");
    return 2;
  }
  HMODULE library = LoadLibraryA("Pontel.dll");
  if (!library) {
    fprintf(stderr, "Pontel.dll not loaded: error %lu\n", GetLastError());
    return 2;
  }
  FARPROC byName = GetProcAddress(library, argv[1]);
  FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(atoi(argv[2])));
  if (!byName || byName != byOrdinal) {
    fprintf(stderr, "%s: by name %p, by ordinal %s %p\n", argv[1], (void*)byName, argv[2], (void*)byOrdinal);
    return 2;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int result;
  if (strcmp(argv[1], "A5_DLLAPI") == 0) {
    /* Stands for the engine's interface record, which the plug-in keeps but does not read. */
    int engineInterface[16] = {0};
    result = ((EngineEntry)(void*)byName)(engineInterface);
  } else {
    result = ((Notification)(void*)byName)();
  }
  QueryPerformanceCounter(&end);
  printf("%d %lld\n", result, (long long)((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart));
  fflush(stdout);
  FreeLibrary(library);
  return 0;
}
