#pragma once
#include "kit/menuDialog.h"
#include "kit/pictureList.h"

class PictureBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// Sets up and starts a single-player game: a map, a bot difficulty, and the medals already won on the
// map. It stays open while the game runs, so the game's end is scored here.
class TFRM_singleplayer : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_singleplayer(QWidget* parent = nullptr);

  // Everything showSingleplayer does before running the dialog.
  void prepare();
  void CBO_mapChange();
  void BTN_infoClick();
  void BTN_runClick();

  // The medal pictures of the selected map.
  void showMedals();
  // Scores the game that has just ended: a win earns the medal of the difficulty played on the map.
  void handleSingleResult();

  QGroupBox* GRB_settings;
  PictureBox* IMG_level;
  QComboBox* CBO_map;
  QComboBox* CBO_botLevel;
  PictureBox* IMG_easy;
  PictureBox* IMG_medium;
  PictureBox* IMG_hard;
  PictureList IMGL_medals;
  QPushButton* BTN_info;
  QPushButton* BTN_run;
  QPushButton* BTN_cancle;

 private:
  void showLevelPicture();
};
extern TFRM_singleplayer* FRM_singleplayer;

void showSingleplayer();
