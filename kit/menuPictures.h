#pragma once
#include "kit/pictureList.h"

// The shared picture lists (index = number - 1), loaded by the main window at start.
struct MenuPictures {
  PictureList avatar;
  PictureList ship;
  PictureList level;
};
MenuPictures& menuPictures();
