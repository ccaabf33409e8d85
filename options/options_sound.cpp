/*
 * Builds the sound dialog from two checkable groups, each with a volume slider, and binds them to
 * four audio settings. The binder carries the values both ways; after a save, the music switch
 * starts or stops the menu's music at once.
 */
#include "options_sound.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "kit/menuServices.h"

TFRM_optionsSound* FRM_optionsSound = nullptr;

namespace {

// A checkable group holding a volume bar that is usable only while the group is checked (a disabled
// group disables what it holds).
QGroupBox* volumeGroup(QWidget* parent, const char* name, const char* caption, const char* hint,
                       const char* labelName, const char* barName, QSlider*& bar) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(name);
  // A checkable group starts out checked, so both switches are on until the settings are loaded.
  group->setCheckable(true);
  group->setToolTip(hint);
  auto* row = new QHBoxLayout(group);
  auto* label = new QLabel("Volume:", group);
  label->setObjectName(labelName);
  // Returned through the reference parameter; the binder set up in the constructor needs the
  // slider to exist.
  bar = new QSlider(Qt::Horizontal, group);
  bar->setObjectName(barName);
  // The slider clamps whatever is set outside this range, so 120 would become 100.
  bar->setRange(0, 100);
  bar->setValue(50);
  row->addWidget(label);
  row->addWidget(bar, 1);
  return group;
}

}  // namespace

TFRM_optionsSound::TFRM_optionsSound(QWidget* parent)
    : OptionsDialog("FRM_optionsSound", "Sounds", QSize(360, 220), true, parent) {
  auto* outer = new QVBoxLayout(this);
  CBX_playSound = volumeGroup(this, "CBX_playSound", "Sound", "Enable our nice soundsystem", "LBL_soundVolume",
                              "TRB_sound", TRB_sound);
  CBX_playMusic = volumeGroup(this, "CBX_playMusic", "Music", "Enable our nice music", "LBL_musicVolume",
                              "TRB_music", TRB_music);
  outer->addWidget(CBX_playSound);
  outer->addWidget(CBX_playMusic);
  outer->addStretch(1);
  addOkCancel(outer);

  // Loaded and saved in this order.
  namespace audio = settings::keys::audio;
  binder = IniBinder{{
      IniBinder::check(*CBX_playSound, audio::soundActive),
      IniBinder::check(*CBX_playMusic, audio::musicActive),
      IniBinder::value(*TRB_sound, audio::soundVolume),
      IniBinder::value(*TRB_music, audio::musicVolume),
  }};
}

// Looks only at the music switch. The sound switch has no effect on whether the menu's music
// plays.
void TFRM_optionsSound::afterSave() {
  if (CBX_playMusic->isChecked()) {
    startMusic();
  } else {
    stopMusic();
  }
}

void showSound() {
  FRM_optionsSound->showOptions();
}
