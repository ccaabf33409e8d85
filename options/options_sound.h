#pragma once
#include "options/optionsDialog.h"

class QGroupBox;
class QPushButton;
class QSlider;

// Sound and music switches and volumes; accepting also starts or stops the menu's own music.
class TFRM_optionsSound : public OptionsDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsSound(QWidget* parent = nullptr);

  QGroupBox* CBX_playSound;
  QSlider* TRB_sound;
  QGroupBox* CBX_playMusic;
  QSlider* TRB_music;

 protected:
  void afterSave() override;
};
extern TFRM_optionsSound* FRM_optionsSound;

void showSound();
