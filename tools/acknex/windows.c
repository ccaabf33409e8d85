/* The stand-in engine as a Windows program, for the road a real engine takes: run under Wine, it loads
   Pontel.dll by name from its own folder, hands it an interface record through A5_DLLAPI and calls its
   notifications, as the Linux stand-in (main.cpp) does with libPontel.so. Its behaviour is that one's:
     - its command line goes to acknex.log beside it, after "cwd=" and its working folder;
     - VARNIX_ACKNEX_SCRIPT runs the same steps (win, lose, restart, close, wait:<ms>, crash);
     - without a script a person plays: a box asks Win, Lose or Quit, another offers the menu back;
     - a single-player result is written to [single] result of varnix.ini in the working folder,
       through the system's profile calls, as a Windows game writes its settings;
     - exit codes 2 (a script it cannot read), 3 (crash), 4 (no plug-in).
   Plain C and the Windows API only: nothing to ship beside it. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int var; /* the engine's fixed-point number: value x 1024 */
typedef var(__cdecl* EntryFn)(void*);
typedef var(__cdecl* NotifyFn)(void);

struct Plugin {
  EntryFn entry;
  NotifyFn started;
  NotifyFn restart;
  NotifyFn close;
};

/* What the engine hands a plug-in; the plug-in only keeps the address. */
static struct {
  char name[16];
} engineInterface = {"acknex stand-in"};

static char ownFolder[MAX_PATH];

static void findOwnFolder(void) {
  DWORD n = GetModuleFileNameA(NULL, ownFolder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    strcpy(ownFolder, ".\\");
    return;
  }
  char* slash = strrchr(ownFolder, '\\');
  if (slash) slash[1] = '\0';
}

static void logLine(const char* text) {
  char path[MAX_PATH + 16];
  snprintf(path, sizeof path, "%sacknex.log", ownFolder);
  FILE* f = fopen(path, "ab");
  if (!f) {
    fprintf(stderr, "acknex: cannot write %s\n", path);
    return;
  }
  fprintf(f, "%s\n", text);
  fclose(f);
}

static var report(const char* name, var result) {
  fprintf(stderr, "acknex: %s -> %d\n", name, result);
  fflush(stderr);
  return result;
}

static int hasDefine(const char* commandLine, const char* name) {
  char pattern[128];
  snprintf(pattern, sizeof pattern, " -d %s ", name);
  size_t n = strlen(commandLine);
  char* padded = malloc(n + 3);
  if (!padded) return 0;
  padded[0] = ' ';
  memcpy(padded + 1, commandLine, n);
  padded[n + 1] = ' ';
  padded[n + 2] = '\0';
  int found = strstr(padded, pattern) != NULL;
  free(padded);
  return found;
}

/* The game's script ends a single-player game by leaving its outcome for the menu to score. */
static void writeResult(int singleplayer, const char* result) {
  if (!singleplayer) {
    fprintf(stderr, "acknex: %s: not a single-player game, no result written\n", result);
    return;
  }
  char file[MAX_PATH + 16];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, file);
  if (n == 0 || n >= MAX_PATH) {
    fprintf(stderr, "acknex: no working folder\n");
    return;
  }
  strcat(file, "\\varnix.ini");
  if (WritePrivateProfileStringA("single", "result", result, file)) {
    fprintf(stderr, "acknex: [single] result=%s written\n", result);
  } else {
    fprintf(stderr, "acknex: cannot write %s: error %lu\n", file, (unsigned long)GetLastError());
  }
}

static int loadPlugin(struct Plugin* p) {
  char path[MAX_PATH + 16];
  snprintf(path, sizeof path, "%sPontel.dll", ownFolder);
  HMODULE library = LoadLibraryA(path);
  if (!library) {
    fprintf(stderr, "acknex: cannot load %s: error %lu\n", path, (unsigned long)GetLastError());
    return 0;
  }
  /* By name, as the engine finds a plug-in's functions. */
  p->entry = (EntryFn)(void (*)(void))GetProcAddress(library, "A5_DLLAPI");
  p->started = (NotifyFn)(void (*)(void))GetProcAddress(library, "Pontel_sendAcknexStarted");
  p->restart = (NotifyFn)(void (*)(void))GetProcAddress(library, "Pontel_sendAcknexRestart");
  p->close = (NotifyFn)(void (*)(void))GetProcAddress(library, "Pontel_sendAcknexClose");
  if (!p->entry || !p->started || !p->restart || !p->close) {
    fprintf(stderr, "acknex: %s lacks an entry point\n", path);
    return 0;
  }
  return 1;
}

enum { maxSteps = 64 };
static char words[maxSteps][32];
static int count = 0;

/* Reads the comma-separated steps, before anything runs: a bad script does nothing at all. False when
   a step cannot be read. */
static int readScript(const char* script) {
  const char* at = script;
  while (*at) {
    while (*at == ' ' || *at == '\t' || *at == ',') ++at;
    if (!*at) break;
    size_t len = strcspn(at, ",");
    while (len > 0 && (at[len - 1] == ' ' || at[len - 1] == '\t')) --len;
    if (count == maxSteps || len >= sizeof words[0]) {
      fprintf(stderr, "acknex: script too long\n");
      return 0;
    }
    memcpy(words[count], at, len);
    words[count][len] = '\0';
    const char* w = words[count];
    if (strcmp(w, "win") && strcmp(w, "lose") && strcmp(w, "restart") && strcmp(w, "close") && strcmp(w, "crash")) {
      char* end = NULL;
      long ms = strncmp(w, "wait:", 5) == 0 && w[5] ? strtol(w + 5, &end, 10) : -1;
      if (ms < 0 || !end || *end) {
        fprintf(stderr, "acknex: unknown step '%s'\n", w);
        return 0;
      }
    }
    ++count;
    at += strcspn(at, ",");
  }
  return 1;
}

static int runScript(const struct Plugin* plugin, int singleplayer) {
  for (int i = 0; i < count; ++i) {
    const char* w = words[i];
    if (!strcmp(w, "win")) {
      writeResult(singleplayer, "win");
    } else if (!strcmp(w, "lose")) {
      writeResult(singleplayer, "lose");
    } else if (!strcmp(w, "restart")) {
      report("Pontel_sendAcknexRestart", plugin->restart());
    } else if (!strcmp(w, "close")) {
      report("Pontel_sendAcknexClose", plugin->close());
      return 0;
    } else if (!strcmp(w, "crash")) {
      fprintf(stderr, "acknex: crashing\n");
      fflush(stderr);
      ExitProcess(3);
    } else {
      long ms = strtol(w + 5, NULL, 10);
      Sleep((DWORD)(ms > 10000 ? 10000 : ms));
    }
  }
  return 0;
}

/* A person's game: Win, Lose or Quit, and the menu back on the way. */
static int play(const struct Plugin* plugin, const char* commandLine, int singleplayer) {
  char text[2048];
  snprintf(text, sizeof text,
           "%s\n\nYes: win this game.  No: lose it.  Cancel: quit without a result.\n"
           "(Before that: the menu can be called back.)",
           commandLine);
  if (MessageBoxA(NULL, "Call the menu back first?", "Varnix engine (stand-in)", MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    report("Pontel_sendAcknexRestart", plugin->restart());
  }
  int answer = MessageBoxA(NULL, text, "Varnix engine (stand-in)", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) writeResult(singleplayer, "win");
  if (answer == IDNO) writeResult(singleplayer, "lose");
  report("Pontel_sendAcknexClose", plugin->close());
  return 0;
}

int main(int argc, char** argv) {
  findOwnFolder();
  char commandLine[4096] = "";
  for (int i = 1; i < argc; ++i) {
    if (i > 1) strncat(commandLine, " ", sizeof commandLine - strlen(commandLine) - 1);
    strncat(commandLine, argv[i], sizeof commandLine - strlen(commandLine) - 1);
  }
  char cwd[MAX_PATH] = "?";
  GetCurrentDirectoryA(MAX_PATH, cwd);
  char line[sizeof commandLine + MAX_PATH + 16];
  snprintf(line, sizeof line, "cwd=%s\t%s", cwd, commandLine);
  logLine(line);
  int singleplayer = hasDefine(commandLine, "singleplayer");

  char script[1024];
  DWORD scriptLength = GetEnvironmentVariableA("VARNIX_ACKNEX_SCRIPT", script, sizeof script);
  if (scriptLength >= sizeof script) {
    fprintf(stderr, "acknex: script too long\n");
    return 2;
  }
  if (scriptLength > 0 && !readScript(script)) return 2;

  struct Plugin plugin;
  if (!loadPlugin(&plugin)) return 4;
  report("A5_DLLAPI", plugin.entry(&engineInterface));
  report("Pontel_sendAcknexStarted", plugin.started());

  if (scriptLength > 0) return runScript(&plugin, singleplayer);
  return play(&plugin, commandLine, singleplayer);
}
