#pragma once
#include <string_view>

#include <QString>

class QWidget;

// The menu's look. menu/skin.ini of the program folder describes it in our own INI format:
//
//   [colors]    window, text, disabledText, base, alternateBase, border, accent,
//               selection, selectionText, button, buttonHover, buttonPressed, buttonText,
//               header, headerText, menuBar, menuText, menuHighlight, menuHighlightText,
//               statusBar, tooltip, tooltipText, groupTitle, scrollHandle, progress
//               (any colour Qt understands: #rgb, #rrggbb, #aarrggbb, or a name such as "navy")
//   [font]      family, size (points), buttonBold (0/1)
//   [shape]     radius (pixels of rounded corners), padding (pixels inside buttons and fields)
//   [pictures]  background (behind windows and dialogs), checkMark, arrowDown, arrowUp: file names
//               beside skin.ini; a picture that is missing is simply not used
//
// Anything left out or unreadable falls back to a built-in dark look, and everything after a ';' in a
// value is a comment. The status panels always draw white text: the main window's design puts white
// text on its status bar, whatever the skin.

// Unless menu.ini switched the skin off (noSkin), turns menu/skin.ini into a style sheet and applies it
// to the window. True when a skin was applied; false when the skin is off or the file is missing or
// unreadable (callers decide what to log). The sheet is built once and reused by every window until
// the file changes.
bool loadMenuSkin(QWidget* window);

// The style sheet for the bytes of a skin file; pictures are looked up in pictureFolder.
QString styleSheetFromSkin(std::string_view iniBytes, const QString& pictureFolder);
