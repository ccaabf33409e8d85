#pragma once

// The menu music: music/menu.wav from the program folder, played over and over by the current
// platform::musicPlayer() while the player is in the menu. [audio] music_active switches it; the
// noMusic start-up switch keeps the menu away from the player altogether.

// Starts the music if it should play and does not play already. A missing music file is no fault;
// a player that cannot open or play it is logged, and the menu stays silent.
void menuStartMusic();
// Stops the music if it plays.
void menuStopMusic();
// What the player's end-of-play notification does: a tune that came to an end without being stopped
// is started again (through menuStartMusic, so the switches still apply).
void menuMusicFinished();

// Makes startMusic()/stopMusic() of the main-window services run the two above; the other services
// stay as they are.
void installMenuMusic();
