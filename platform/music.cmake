# The platform services of the engine bridge and of the menu music: starting a program, the process
# list, and the music player on SDL2_mixer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MENU_SDL_MIXER REQUIRED SDL2_mixer sdl2)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/launchProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/processNames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/musicPlayer.cpp
)
# Only the player's source sees SDL's headers: the package's flags also define _XOPEN_SOURCE, which
# would hide system calls the other platform sources use.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/musicPlayer.cpp APPEND PROPERTY
             INCLUDE_DIRECTORIES ${MENU_SDL_MIXER_INCLUDE_DIRS})
# Not linked: the player loads SDL when it first plays (see musicPlayer.cpp).
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
