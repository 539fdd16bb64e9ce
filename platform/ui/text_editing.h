#pragma once
// Text editing on a caret and selection, shared by text boxes, editable combo
// boxes, masked edit boxes and rich text boxes. Each returns whether the text
// changed. Internal to the window model: not for callers.
#include <string>

#include "platform/ui/text_box.h"

namespace tds::ui::detail {

// Replaces the selection by `with`; the caret goes after it.
bool replaceSelection(TextBoxData& d, const std::string& with);
// A typed piece, unless the box is locked or the piece would pass MaxLength.
bool typeInto(TextBoxData& d, const std::string& piece);
// Backspace, Delete and caret keys.
bool editKey(TextBoxData& d, int keyCode, int keyAscii);

}  // namespace tds::ui::detail
