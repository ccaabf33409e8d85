#include "menuPictures.h"

MenuPictures& menuPictures() {
  // Lives until the process ends, like the windows that show it.
  static MenuPictures* lists = new MenuPictures;
  return *lists;
}
