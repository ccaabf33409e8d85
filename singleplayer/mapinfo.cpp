#include "mapinfo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/languageTexts.h"
#include "kit/menuPictures.h"
#include "kit/widgets.h"
#include "platform/cp1252.h"

TFRM_mapInfo* FRM_mapInfo = nullptr;

TFRM_mapInfo::TFRM_mapInfo(QWidget* parent) : MenuDialog("FRM_mapInfo", "Map Information", QSize(560, 380), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* mapRow = new QHBoxLayout;
  auto* mapLabel = new QLabel("Map:", this);
  mapLabel->setObjectName("LBL_map");
  CBO_map = new QComboBox(this);
  CBO_map->setObjectName("CBO_map");
  CBO_map->setToolTip("Select a map for maximum fun");
  mapRow->addWidget(mapLabel);
  mapRow->addWidget(CBO_map, 1);
  outer->addLayout(mapRow);

  GBP_data = new QGroupBox("Information", this);
  GBP_data->setObjectName("GBP_data");
  auto* data = new QHBoxLayout(GBP_data);
  IMG_level = new PictureBox(GBP_data);
  IMG_level->setObjectName("IMG_level");
  IMG_level->setFixedSize(256, 256);
  IMG_level->setScaledContents(true);
  MMO_level = new QPlainTextEdit(GBP_data);
  MMO_level->setObjectName("MMO_level");
  MMO_level->setReadOnly(true);
  data->addWidget(IMG_level, 0, Qt::AlignTop);
  data->addWidget(MMO_level, 1);
  outer->addWidget(GBP_data, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BTN_ok = new QPushButton("&Accept", this);
  BTN_ok->setObjectName("BTN_ok");
  BTN_cancle = new QPushButton("&Cancel", this);
  BTN_cancle->setObjectName("BTN_cancle");
  buttons->addWidget(BTN_ok);
  buttons->addWidget(BTN_cancle);
  outer->addLayout(buttons);

  connect(CBO_map, &QComboBox::currentIndexChanged, this, [this] { CBO_mapChange(); });
  connect(BTN_ok, &QPushButton::clicked, this, &TFRM_mapInfo::BTN_okClick);
  connect(BTN_cancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRM_mapInfo::prepare(int mapIndex) {
  centreOnScreen();
  CBO_map->clear();
  for (int i = 0; i < 5; ++i) CBO_map->addItem(platform::fromCp1252(res_levelNames[static_cast<size_t>(i)]));
  chosenMap = mapIndex;
  CBO_map->setCurrentIndex(mapIndex);
  CBO_mapChange();
}

void TFRM_mapInfo::CBO_mapChange() {
  const int i = CBO_map->currentIndex();
  if (i < 0 || i > 4) return;
  IMG_level->setPixmap(menuPictures().level.picture(i));
  MMO_level->setPlainText(platform::fromCp1252(res_levelTexts[static_cast<size_t>(i)]));
}

void TFRM_mapInfo::BTN_okClick() {
  chosenMap = CBO_map->currentIndex();
  accept();
}

int showMapInfo(int mapIndex) {
  FRM_mapInfo->prepare(mapIndex);
  FRM_mapInfo->openModal();
  return FRM_mapInfo->chosenMap;
}
