#pragma once
#include "kit/menuDialog.h"

class PictureBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// A large picture and the description of each single-player map; the player may pick another map here.
class TFRM_mapInfo : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_mapInfo(QWidget* parent = nullptr);

  // Everything showMapInfo does before running the dialog.
  void prepare(int mapIndex);
  void CBO_mapChange();
  void BTN_okClick();

  int chosenMap = 0;

  QComboBox* CBO_map;
  QGroupBox* GBP_data;
  PictureBox* IMG_level;
  QPlainTextEdit* MMO_level;
  QPushButton* BTN_ok;
  QPushButton* BTN_cancle;
};
extern TFRM_mapInfo* FRM_mapInfo;

// Shows the dialog on the given map index; returns the map index chosen (the one handed in on Cancel).
int showMapInfo(int mapIndex);
