#pragma once
// Window texts and control ids of live widgets, and the transfer of a dialog
// template's texts onto a dialog that already exists (so that a language
// change reaches open windows without recreating them).

#include "platform/ui/DialogTemplate.h"

#include <string>

class QString;
class QWidget;

namespace mox::ui {

// The id a control was created with (0 for none). Dialogs built from
// templates set it; other code may set it for widgets of its own.
int controlId(const QWidget* w);
void setControlId(QWidget* w, int id);
// The first widget with the id below root, in pre-order, or null. A
// template's 16-bit -1 (0xFFFF) matches -1.
QWidget* findControl(QWidget* root, int id);

// The window text: a button's or static's caption as set (with "&"
// mnemonics), an edit's contents, a combo box's current text, a dialog's title.
std::string windowText(const QWidget* w);
void setWindowText(QWidget* w, const std::string& text);

// A text with "&" mnemonics as it is shown: "&&" is one ampersand, a single
// "&" is dropped.
QString withoutMnemonics(const QString& s);

// Copies the template's caption and control texts onto a live dialog; empty
// template texts leave the live ones alone. In parallel mode the template's
// controls and the dialog's child widgets are walked side by side and a text
// passes only where the ids at the same place agree; by id, each template
// control's text goes to the first live control with its id.
void copyDialogTexts(const DialogTemplate& t, QWidget* live, bool byId);

} // namespace mox::ui
