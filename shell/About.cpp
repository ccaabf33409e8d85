/*
 * Builds the about box once and shows it modally on request. The constructor lays out the logo,
 * the product line and the version row but leaves the version label empty. showAbout() fills that
 * label before each opening and uses FRM_about unchecked, so the dialog must exist by then.
 */
#include "About.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "menuVersion.h"
#include "platform/programFolder.h"

TFRM_about* FRM_about = nullptr;

TFRM_about::TFRM_about(QWidget* parent) : MenuDialog("FRM_about", "About", QSize(452, 149), true, parent) {
  // Qt hides a visible widget when its window flags change, so this is done before the box is ever
  // shown.
  setWindowFlags(dialogFlagsWithoutIcons());
  setFixedSize(452, 149);
  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  frame->setObjectName("bsSkinGroupBox1");
  outer->addWidget(frame);
  auto* row = new QHBoxLayout(frame);
  auto* logo = new PictureBox(frame);
  logo->setObjectName("Image1");
  logo->setFixedSize(37, 37);
  logo->setScaledContents(true);
  // QPixmap reports no error for a file it cannot load; it is then null.
  logo->setPixmap(QPixmap(QString::fromStdString(platform::programPath("menu/logo.png"))));
  row->addWidget(logo, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  auto* product = new QLabel("Varnix - the menu of the game", frame);
  product->setObjectName("bsSkinStdLabel1");
  texts->addWidget(product);
  auto* versionRow = new QHBoxLayout;
  auto* caption = new QLabel("Version:", frame);
  caption->setObjectName("bsSkinStdLabel2");
  LBL_version = new QLabel(frame);
  LBL_version->setObjectName("LBL_version");
  versionRow->addWidget(caption);
  versionRow->addWidget(LBL_version, 1);
  texts->addLayout(versionRow);
  row->addLayout(texts, 1);
  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("BTN_ok");
  outer->addWidget(ok, 0, Qt::AlignRight);
  // Esc acts as the button: both simply close the box.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void showAbout() {
  FRM_about->LBL_version->setText(menuVersion);
  FRM_about->openModal();
}
