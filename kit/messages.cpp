/*
 * Builds a prompt request and hands it to the prompter in use. One path takes its title and
 * captions from the language texts and returns the prompter's answer; the other uses fixed words
 * and no skin, and drops the answer.
 */
#include "messages.h"

#include <algorithm>
#include <string>

#include "kit/languageTexts.h"

using platform::MsgButton;
using platform::MsgKind;

namespace {

struct StandardButton {
  MsgButton id;
  const char* designCaption;
};

// The design captions of the standard buttons, in the order the dialog shows them.
constexpr StandardButton standardButtons[] = {
    {MsgButton::yes, "&Yes"},       {MsgButton::no, "&No"},          {MsgButton::ok, "OK"},
    {MsgButton::cancel, "Cancel"},  {MsgButton::abort, "&Abort"},
};

// A standard caption, lower-cased without its '&', is replaced by the language's text for it.
std::string localizedCaption(std::string caption) {
  // The key leaves out '&' and lowers ASCII letters only, so "&Yes" becomes "yes" and picks the
  // language's text. A caption without a match comes back unchanged, '&' included.
  std::string key;
  for (char ch : caption) {
    if (ch == '&') continue;
    key.push_back(static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
  }
  if (key == "yes") return res_msgdialog.yes;
  if (key == "no") return res_msgdialog.no;
  if (key == "ok") return res_msgdialog.ok;
  if (key == "abort") return res_msgdialog.abort;
  if (key == "cancel") return res_msgdialog.cancel;
  return caption;
}

}  // namespace

MsgButton messageDlg(std::string_view text, MsgKind kind, std::initializer_list<MsgButton> buttons,
                     QWidget* owner) {
  platform::PromptRequest r;
  r.text = std::string(text);
  r.kind = kind;
  r.title = res_msgdialog.confirm;  // whatever the kind
  // Walking the table rather than the request fixes the order and ignores duplicates: a request
  // for cancel, yes, yes shows yes, then cancel.
  for (const StandardButton& button : standardButtons) {
    if (std::find(buttons.begin(), buttons.end(), button.id) == buttons.end()) continue;
    r.buttons.push_back({button.id, localizedCaption(button.designCaption)});
  }
  return platform::prompter().ask(owner, r);
}

void plainMessage(std::string_view text, MsgKind kind, QWidget* owner) {
  platform::PromptRequest r;
  r.text = std::string(text);
  r.kind = kind;
  r.title = "menu";
  r.buttons.push_back({MsgButton::ok, "OK"});
  r.skinned = false;
  platform::prompter().ask(owner, r);
}
