/*
 * Edits the graphics settings one by one or through a preset scheme. Choosing a scheme writes a
 * column of preset values into the other controls; changing one of those by hand sets the scheme
 * list back to entry 0. The flag applyingScheme tells the two cases apart, since both raise the
 * same change signals. The binder loads and saves the single settings, while the scheme list is
 * not bound to a key.
 */
#include "options_graphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "kit/languageTexts.h"

// Starts out null and has to be set before showGraphics is called.
TFRM_optionsGraphics* FRM_optionsGraphics = nullptr;

namespace {

QComboBox* list(QWidget* parent, QFormLayout* form, const char* name, const char* label, const char* hint) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setToolTip(hint);
  auto* caption = new QLabel(label, parent);
  // The label's name follows from the list's: "CBO_res" gives "LBL_res".
  caption->setObjectName(QString(name).replace("CBO_", "LBL_"));
  caption->setBuddy(box);
  form->addRow(caption, box);
  return box;
}

// Takes the layout separately from the parent, so that CBX_wnd can sit in the form among the lists
// while the other boxes go into their own column. Without a hint no tooltip is set.
QCheckBox* check(QWidget* parent, QLayout* layout, const char* name, const char* caption, const char* hint = nullptr) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  if (hint) box->setToolTip(hint);
  layout->addWidget(box);
  return box;
}

}  // namespace

TFRM_optionsGraphics::TFRM_optionsGraphics(QWidget* parent)
    : OptionsDialog("FRM_optionsGraphics", "Graphics", QSize(420, 420), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  CBO_gfxSheme = list(this, form, "CBO_gfxSheme", "Schema:", "For those who doesn't like my scheme");
  CBO_res = list(this, form, "CBO_res", "Resolution:", "I've got a BIG display");
  CBO_depth = list(this, form, "CBO_depth", "Depth:", "No, no, no... I don't want to have 15bit");
  CBX_wnd = check(this, form, "CBX_wnd", " Windowed", "You don't want to play Varnix in a window, do you");
  CBO_viewDist = list(this, form, "CBO_viewDist", "View distance:", "How far do you want to look");
  CBO_partilceDetail = list(this, form, "CBO_partilceDetail", "Particle details:", "Do you want it rough or smooth");
  CBO_objectDetail = list(this, form, "CBO_objectDetail", "Level details:", "Do you want it rough or smooth");
  CBO_mipmapping = list(this, form, "CBO_mipmapping", "Mipmapping:", "For those who plays with googles");
  auto* checks = new QVBoxLayout;
  outer->addLayout(checks);
  CBX_noFlares = check(this, checks, "CBX_noFlares", "No flare effects");
  CBX_shader = check(this, checks, "CBX_shader", "Use Shader");
  CBX_highresItems = check(this, checks, "CBX_highresItems", "Highres. Items");
  CBX_waterReflections = check(this, checks, "CBX_waterReflections", "Highres water");
  CBX_tripple = check(this, checks, "CBX_tripple", "Tripplebuffering");
  outer->addStretch(1);
  addOkCancel(outer);

  // Loading and presets go through the same handlers as the player's edits: a list's when its shown
  // text changes or the player picks an entry, a check box's when its state changes.
  onListChange(CBO_gfxSheme, [this] { CBO_gfxShemeChange(); });
  // The scheme list is left out here, as it has its own handler; with this one, picking a scheme
  // would at once throw the choice back to entry 0.
  for (QComboBox* other : {CBO_res, CBO_depth, CBO_viewDist, CBO_partilceDetail, CBO_objectDetail, CBO_mipmapping})
    onListChange(other, [this] { setCustomScheme(); });
  for (QCheckBox* box : {CBX_wnd, CBX_noFlares, CBX_shader, CBX_highresItems, CBX_waterReflections, CBX_tripple})
    connect(box, &QCheckBox::toggled, this, &TFRM_optionsGraphics::setCustomScheme);

  // Loaded and saved in this order. The high-resolution items box shows the negation of the game's
  // simple-items switch.
  namespace gfx = settings::keys::gfx;
  // Binds the controls a scheme sets, but not CBO_gfxSheme, so a chosen scheme is saved as its
  // separate values and not by name.
  binder = IniBinder{{
      IniBinder::position(*CBO_res, gfx::videoMode),
      IniBinder::position(*CBO_depth, gfx::videoDepth),
      IniBinder::check(*CBX_wnd, gfx::videoWindowed),
      IniBinder::check(*CBX_tripple, gfx::tripleBuffering),
      IniBinder::check(*CBX_shader, gfx::shader),
      IniBinder::check(*CBX_waterReflections, gfx::waterReflection),
      IniBinder::invertedCheck(*CBX_highresItems, gfx::simpleItem),
      IniBinder::check(*CBX_noFlares, gfx::noFlares),
      IniBinder::position(*CBO_partilceDetail, gfx::particleDetail),
      IniBinder::position(*CBO_viewDist, gfx::viewDistance),
      IniBinder::position(*CBO_mipmapping, gfx::mipmapping),
      IniBinder::position(*CBO_objectDetail, gfx::objectDetail),
  }};
}

// The scheme names have to keep their order: CBO_gfxShemeChange takes entry 0 as no preset and
// entries 1 to 4 as the preset columns.
void TFRM_optionsGraphics::fillLists() {
  const WindowTexts& t = res_windowTexts;
  cbo_setText(CBO_gfxSheme, t.gfxSchemeNames);
  cbo_setText(CBO_res, t.resolutionNames);
  cbo_setText(CBO_depth, t.depthNames);
  cbo_setText(CBO_viewDist, t.viewDistNames);
  cbo_setText(CBO_partilceDetail, t.particleDetailNames);
  cbo_setText(CBO_objectDetail, t.objectDetailNames);
  cbo_setText(CBO_mipmapping, t.mipmappingNames);
}

void TFRM_optionsGraphics::CBO_gfxShemeChange() {
  // One column per scheme, "Fastest" to "Best"; the controls are set in the rows' order.
  struct Row {
    // Either a list or a check box; the loop below finds out which and treats whatever is not a
    // list as a check box.
    QWidget* control;
    std::array<int, 4> value;
  };
  // A number is an entry's position for a list, and 0 or 1 for a check box. Entry 3 of the scheme
  // list reads the third column: resolution 2, depth 1, shader on, water reflections off.
  const Row presets[] = {
      {CBO_res, {0, 1, 2, 2}},
      {CBO_depth, {0, 1, 1, 1}},
      {CBX_wnd, {0, 0, 0, 0}},
      {CBX_tripple, {0, 1, 1, 1}},
      {CBX_shader, {0, 0, 1, 1}},
      {CBX_waterReflections, {0, 0, 0, 1}},
      {CBX_highresItems, {0, 1, 1, 1}},
      {CBX_noFlares, {1, 0, 0, 0}},
      {CBO_mipmapping, {3, 3, 3, 3}},
      {CBO_partilceDetail, {0, 1, 2, 2}},
      {CBO_viewDist, {0, 1, 2, 2}},
      {CBO_objectDetail, {0, 1, 2, 2}},
  };
  // Raised before the first control changes. Otherwise that change would reach setCustomScheme and
  // move the scheme list to 0 while its preset is still being applied.
  applyingScheme = true;
  const int scheme = CBO_gfxSheme->currentIndex();
  // Entry 0 and the -1 of a list without a selection leave the controls as they are. The bounds
  // also keep scheme - 1 within the four columns.
  if (scheme >= 1 && scheme <= 4) {
    for (const Row& row : presets) {
      const int v = row.value[static_cast<size_t>(scheme - 1)];
      if (auto* l = qobject_cast<QComboBox*>(row.control)) {
        l->setCurrentIndex(v);
      } else {
        static_cast<QCheckBox*>(row.control)->setChecked(v != 0);
      }
    }
  }
  // Lowered on every path, also when no preset applied, so that the next edit by hand counts as
  // one again.
  applyingScheme = false;
}

// Moving to entry 0 may set off CBO_gfxShemeChange, which applies nothing for 0, so the player's
// edit stays as made.
void TFRM_optionsGraphics::setCustomScheme() {
  if (!applyingScheme) CBO_gfxSheme->setCurrentIndex(0);
}

void showGraphics() {
  FRM_optionsGraphics->showOptions();
}
