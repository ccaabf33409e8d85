#pragma once
#include <string>

#include "options/optionsDialog.h"

class ColorShape;
class PictureBox;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The player's name (which is also the profile's name), colour, avatar, craft and medal skin. The
// craft, avatar and colour have dialogs of their own, which this one steps aside for.
class TFRM_optionsPlayer : public OptionsDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsPlayer(QWidget* parent = nullptr);

  QLineEdit* EDT_name;
  ColorShape* SHP_color;
  QPushButton* BTN_color;
  PictureBox* IMG_avatar;
  QPushButton* BTN_avatar;
  PictureBox* IMG_ship;
  QPushButton* BTN_ship;
  QCheckBox* CBX_bronze;
  QCheckBox* CBX_silver;
  QCheckBox* CBX_gold;

  // The name as loaded: renaming the profile is judged against it.
  std::string loadedName;

  void loadPlayer();
  // Offers the medal skins the single-player record has earned. Leaves the settings open for Accept.
  void readSkinType();
  // "0" to "3" from the medal boxes; a box the player cannot see does not count.
  std::string skinValue() const;
  void savePlayer();

  void BTN_colorClick();
  void BTN_avatarClick();
  void BTN_shipClick();

  void accept() override;
  void reject() override;

 protected:
  void loadSettings() override;

 private:
  void medalCheck(QCheckBox* checked);
};
extern TFRM_optionsPlayer* FRM_optionsPlayer;

void showPlayerOptions();
