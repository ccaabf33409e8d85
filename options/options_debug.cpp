/*
 * Shows the debug switches and keeps them in the settings through a binder. The constructor builds
 * the controls with small local helpers, then lists which control belongs to which settings key.
 * fillLists supplies the warn levels, which have to be in the list before a stored position can be
 * selected. showDebug opens the one shared instance.
 */
#include "options_debug.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/widgets.h"

// Starts out null and has to be set before showDebug is called.
TFRM_optionsDebug* FRM_optionsDebug = nullptr;

namespace {

QGroupBox* group(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  // The layout installs itself in the box and is owned by it, so the pointer need not be kept.
  // check finds it again through parent->layout().
  new QVBoxLayout(box);
  return box;
}

// The parent must already have a layout, as the boxes made by group do; for a bare widget
// parent->layout() would be null.
QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  parent->layout()->addWidget(box);
  return box;
}

// A template so that the field comes back with its own type: the caller stores a QComboBox or a
// FloatEdit without a cast.
template <class Field>
Field* labelled(QWidget* parent, QFormLayout* form, Field* field, const char* name, const char* labelName,
                const char* label) {
  field->setObjectName(name);
  auto* caption = new QLabel(label, parent);
  caption->setObjectName(labelName);
  caption->setBuddy(field);
  form->addRow(caption, field);
  return field;
}

}  // namespace

TFRM_optionsDebug::TFRM_optionsDebug(QWidget* parent)
    : OptionsDialog("FRM_optionsDebug", "Debug", QSize(460, 380), false, parent) {
  closesOnEsc = false;

  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  CBO_warnLevel = labelled(this, form, new QComboBox(this), "CBO_warnLevel", "LBL_warnLevel", "Warnlevel:");
  EDT_timeFactor = labelled(this, form, new FloatEdit(this), "EDT_timeFactor", "LBL_timeFactor", "Time factor:");
  EDT_timeSmooth = labelled(this, form, new FloatEdit(this), "EDT_timeSmooth", "LBL_timeSmooth", "Time smooth:");

  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  QGroupBox* display = group(this, "GRP_display", "Display");
  CBX_stats = check(display, "CBX_stats", "Show player infos");
  CBX_showDPlay = check(display, "CBX_showDPlay", "Show network infos");
  CBX_showMain = check(display, "CBX_showMain", "Show main infos");
  QGroupBox* settings = group(this, "GRP_settings", "Settings");
  CBX_createItems = check(settings, "CBX_createItems", "Create items");
  CBX_noFog = check(settings, "CBX_noFog", "No Fog");
  CBX_noBsp = check(settings, "CBX_noBsp", "No Bsp");
  CBX_countDown = check(settings, "CBX_countDown", "Countdown");
  QGroupBox* collision = group(this, "GRP_collision", "Collision");
  CBX_noCollision = check(collision, "CBX_noCollision", "No collision");
  CBX_noHit = check(collision, "CBX_noHit", "No hit states");
  QGroupBox* network = group(this, "GRP_network", "Network");
  CBX_showNetPlayer = check(network, "CBX_showNetPlayer", "Show net player");
  QGroupBox* ai = group(this, "GRP_ai", "Ai");
  CBX_botActive = check(ai, "CBX_botActive", "Bot Active");
  grid->addWidget(display, 0, 0);
  // Spans rows 0 and 1, so the four settings boxes stand beside both the display and the collision
  // group.
  grid->addWidget(settings, 0, 1, 2, 1);
  grid->addWidget(collision, 1, 0);
  grid->addWidget(network, 2, 0);
  grid->addWidget(ai, 2, 1);
  CBX_allWeapons = new QCheckBox("All weapons", this);
  CBX_allWeapons->setObjectName("CBX_allWeapons");
  outer->addWidget(CBX_allWeapons);

  outer->addStretch(1);
  addOkCancel(outer);

  // Loaded and saved in this order.
  namespace debug = settings::keys::debug;
  // The member pointers are dereferenced here, so all the controls must have been made by now. The
  // order is independent of the layout: CBX_allWeapons is the last box built but the third entry
  // bound.
  binder = IniBinder{{
      IniBinder::position(*CBO_warnLevel, debug::warnLevel),
      IniBinder::check(*CBX_stats, debug::stats),
      IniBinder::check(*CBX_allWeapons, debug::allWeapons),
      IniBinder::number(*EDT_timeFactor, debug::timeFactor),
      IniBinder::number(*EDT_timeSmooth, debug::timeSmooth),
      IniBinder::check(*CBX_noCollision, debug::noCollision),
      IniBinder::check(*CBX_showNetPlayer, debug::showNetPlayer),
      IniBinder::check(*CBX_showDPlay, debug::showDPlay),
      IniBinder::check(*CBX_showMain, debug::showMain),
      IniBinder::check(*CBX_createItems, debug::createItems),
      IniBinder::check(*CBX_noFog, debug::noFog),
      IniBinder::check(*CBX_noBsp, debug::noBsp),
      IniBinder::check(*CBX_botActive, debug::botActive),
      IniBinder::check(*CBX_countDown, debug::countDown),
      IniBinder::check(*CBX_noHit, debug::noHit),
  }};
}

// May be called repeatedly: the entries are added just to an empty list, as a second round would
// give 0, 1, 2, 0, 1, 2 and positions that are no longer levels.
void TFRM_optionsDebug::fillLists() {
  // The warn levels are their own names; the position stored is the level.
  if (CBO_warnLevel->count() == 0) CBO_warnLevel->addItems({"0", "1", "2"});
}

void showDebug() {
  FRM_optionsDebug->showOptions();
}
