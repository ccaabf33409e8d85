#pragma once
#include <string>

// SDL is loaded when a service first needs it (the music player, the joystick), never at program start:
// with its helpers it brings some forty libraries, and most runs of the menu need none of them.
namespace platform {

// The SDL library, loaded once for the whole process; null with the reason in error when it cannot be.
void* sdlLibrary(std::string& error);

// Looks up one function of a loaded library into call; the first missing name is kept in error.
void* lookUpSdlCall(void* library, const char* name, std::string& error);

template <class F>
void bindSdlCall(void* library, const char* name, F& call, std::string& error) {
  call = reinterpret_cast<F>(lookUpSdlCall(library, name, error));
}

}  // namespace platform
