#include "singleplayer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/exec.h"
#include "kit/languageTexts.h"
#include "kit/menuPictures.h"
#include "kit/menuServices.h"
#include "kit/messages.h"
#include "kit/widgets.h"
#include "platform/cp1252.h"
#include "platform/programFolder.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"
#include "singleplayer/botLineups.h"
#include "singleplayer/mapinfo.h"
#include "singleplayer/progressCode.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/uEncrypt.h"

TFRM_singleplayer* FRM_singleplayer = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

PictureBox* medalPicture(QWidget* parent, const char* name) {
  auto* p = new PictureBox(parent);
  p->setObjectName(name);
  p->setFixedSize(64, 64);
  p->setScaledContents(true);
  return p;
}

// A stored choice outside its list (only possible by editing the file) falls back to the first entry,
// so no game starts without a map and a difficulty.
int validIndex(int stored, int count) {
  return stored >= 1 && stored <= count ? stored - 1 : 0;
}

int bitCount5(int set) {
  int n = 0;
  for (int bit = 0; bit < 5; ++bit) n += (set >> bit) & 1;
  return n;
}

}  // namespace

TFRM_singleplayer::TFRM_singleplayer(QWidget* parent)
    : MenuDialog("FRM_singleplayer", "Singleplayer", QSize(460, 300), true, parent) {
  auto* outer = new QVBoxLayout(this);
  GRB_settings = new QGroupBox("Settings", this);
  GRB_settings->setObjectName("GRB_settings");
  auto* settingsRow = new QHBoxLayout(GRB_settings);
  IMG_level = new PictureBox(GRB_settings);
  IMG_level->setObjectName("IMG_level");
  IMG_level->setFixedSize(128, 128);
  IMG_level->setScaledContents(true);
  settingsRow->addWidget(IMG_level, 0, Qt::AlignTop);

  auto* choices = new QVBoxLayout;
  auto* mapLabel = new QLabel("Map:", GRB_settings);
  mapLabel->setObjectName("LBL_map");
  CBO_map = new QComboBox(GRB_settings);
  CBO_map->setObjectName("CBO_map");
  CBO_map->setToolTip(" Select a map for maximum fun");
  auto* botLabel = new QLabel("Bot Difficulty:", GRB_settings);
  botLabel->setObjectName("LBL_botLevel");
  CBO_botLevel = new QComboBox(GRB_settings);
  CBO_botLevel->setObjectName("CBO_botLevel");
  CBO_botLevel->setToolTip("Choose your opponents difficulty");
  choices->addWidget(mapLabel);
  choices->addWidget(CBO_map);
  choices->addWidget(botLabel);
  choices->addWidget(CBO_botLevel);
  auto* medals = new QHBoxLayout;
  IMG_easy = medalPicture(GRB_settings, "IMG_easy");
  IMG_medium = medalPicture(GRB_settings, "IMG_medium");
  IMG_hard = medalPicture(GRB_settings, "IMG_hard");
  for (PictureBox* m : {IMG_easy, IMG_medium, IMG_hard}) medals->addWidget(m);
  medals->addStretch(1);
  choices->addLayout(medals);
  choices->addStretch(1);
  settingsRow->addLayout(choices, 1);
  outer->addWidget(GRB_settings, 1);

  auto* buttons = new QHBoxLayout;
  BTN_info = new QPushButton("&Detailed Information", this);
  BTN_info->setObjectName("BTN_info");
  BTN_info->setToolTip("You want some infos about your destiny, then click here");
  BTN_run = new QPushButton("&Run", this);
  BTN_run->setObjectName("BTN_run");
  BTN_cancle = new QPushButton("&Cancel", this);
  BTN_cancle->setObjectName("BTN_cancle");
  buttons->addWidget(BTN_info);
  buttons->addStretch(1);
  buttons->addWidget(BTN_run);
  buttons->addWidget(BTN_cancle);
  outer->addLayout(buttons);

  std::string error;
  IMGL_medals.loadFromFile(platform::programPath("menu/medal.gfx"), error);

  connect(CBO_map, &QComboBox::currentIndexChanged, this, [this] { CBO_mapChange(); });
  connect(BTN_info, &QPushButton::clicked, this, &TFRM_singleplayer::BTN_infoClick);
  connect(BTN_run, &QPushButton::clicked, this, &TFRM_singleplayer::BTN_runClick);
  connect(BTN_cancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRM_singleplayer::prepare() {
  CBO_map->clear();
  CBO_botLevel->clear();
  for (int i = 0; i < 5; ++i) CBO_map->addItem(platform::fromCp1252(res_levelNames[static_cast<size_t>(i)]));
  for (int i = 0; i < 3; ++i) CBO_botLevel->addItem(platform::fromCp1252(res_difficultStage[static_cast<size_t>(i)]));
  IniSession ini;
  const int map = settings::read(settings::keys::single::map);
  const int level = settings::read(settings::keys::single::level);
  ini.end();
  CBO_map->setCurrentIndex(validIndex(map, 5));
  CBO_botLevel->setCurrentIndex(validIndex(level, 3));
  showLevelPicture();
  showMedals();
  centreOnScreen();
  BTN_run->setFocus();
}

void TFRM_singleplayer::showLevelPicture() {
  IMG_level->setPixmap(menuPictures().level.picture(CBO_map->currentIndex()));
}

void TFRM_singleplayer::CBO_mapChange() {
  if (CBO_map->currentIndex() < 0) return;
  showLevelPicture();
  showMedals();
}

void TFRM_singleplayer::BTN_infoClick() {
  const int chosen = showMapInfo(CBO_map->currentIndex());
  CBO_map->setCurrentIndex(chosen);
  showLevelPicture();
  showMedals();
}

void TFRM_singleplayer::showMedals() {
  const IniSession ini;
  const std::string plain = decodeSingleStatus(settings::read(settings::keys::single::status));
  settings::write(settings::keys::single::result, "none");
  const auto sets = parseSingleStatus(plain);
  const int map = CBO_map->currentIndex();
  PictureBox* const pictures[] = {IMG_easy, IMG_medium, IMG_hard};
  for (int i = 0; i < 3; ++i) {
    const bool won = sets && map >= 0 && ((*sets)[static_cast<size_t>(i)] >> map) & 1;
    if (won) pictures[i]->setPixmap(IMGL_medals.picture(i));
    pictures[i]->setVisible(won);
  }
}

void TFRM_singleplayer::handleSingleResult() {
  IniSession ini;
  if (!settings::sameName(settings::read(settings::keys::single::result), "win")) return;
  const std::string plain = decodeSingleStatus(settings::read(settings::keys::single::status));
  const int d = settings::read(settings::keys::single::level) - 1;
  auto sets = parseSingleStatus(plain);
  const int map = CBO_map->currentIndex();
  // A record edited into something unreadable, or a difficulty outside the three, cannot be scored;
  // the win is consumed, and the record stays as it is.
  if (!sets || d < 0 || d > 2 || map < 0 || map > 4) {
    settings::write(settings::keys::single::result, "none");
    return;
  }
  for (int i = 0; i < 3; ++i) {
    // Counted before the new medal is added, whichever map is missing.
    if (bitCount5((*sets)[static_cast<size_t>(i)]) == 4 && i == d) {
      messageDlg(languageMessage(117), MsgKind::information, {MsgButton::ok}, this);
      break;
    }
  }
  (*sets)[static_cast<size_t>(d)] |= 1 << map;
  settings::write(settings::keys::single::status, encryptString(singleStatusText(*sets)));
  settings::write(settings::keys::single::result, "none");
  ini.end();
  showMedals();
  if (const auto code = progressCode()) loadBackground(*code);
}

void TFRM_singleplayer::BTN_runClick() {
  if (engineIsRunning()) {
    messageDlg(languageMessage(116), MsgKind::confirmation, {MsgButton::ok}, this);
    return;
  }
  const int map = CBO_map->currentIndex() + 1;
  const int difficulty = CBO_botLevel->currentIndex() + 1;
  IniSession ini;
  if (settings::read(settings::keys::debug::botActive)) {
    const BotLineup& lineup = botLineup(map, difficulty);
    for (size_t k = 0; k < lineup.botIndexes.size(); ++k) {
      settings::write(settings::keys::single::botIndex, static_cast<int>(k + 1), lineup.botIndexes[k]);
    }
    settings::write(settings::keys::single::botCount, lineup.count);
  }
  settings::write(settings::keys::single::map, map);
  settings::write(settings::keys::single::level, difficulty);
  ini.end();
  engineRun(singleplayerParameters(map), enginePath());
}

void showSingleplayer() {
  FRM_singleplayer->prepare();
  FRM_singleplayer->openModal();
}
