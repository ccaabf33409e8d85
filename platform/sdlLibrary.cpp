#include "sdlLibrary.h"

#include <dlfcn.h>

namespace platform {

void* sdlLibrary(std::string& error) {
  struct Loaded {
    void* library = nullptr;
    std::string why;
  };
  static const Loaded loaded = [] {
    Loaded l;
    l.library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (!l.library) {
      const char* why = ::dlerror();
      l.why = why ? why : "unknown reason";
    }
    return l;
  }();
  if (!loaded.library) error = loaded.why;
  return loaded.library;
}

void* lookUpSdlCall(void* library, const char* name, std::string& error) {
  void* call = library ? ::dlsym(library, name) : nullptr;
  if (!call && error.empty()) error = std::string("the SDL library lacks ") + name;
  return call;
}

}  // namespace platform
