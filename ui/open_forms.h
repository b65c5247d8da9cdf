// The open forms of the program (internal to the UI layer). A form counts as open from its
// creation until its window is destroyed, hidden or not.
#pragma once

#include <memory>

#include "ui/form.h"

namespace ui {

// Takes ownership and returns the form.
Form* AdoptForm(std::unique_ptr<Form> form);
// Removes a form whose window was never made.
void DiscardForm(Form* form);
// Called from the form's WM_NCDESTROY: deletes the form, then, if QuitWhenLastFormCloses is on
// and no form is open any more, posts a quit request with code 0.
void FormDestroyed(Form* form);

}  // namespace ui
