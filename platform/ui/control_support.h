#pragma once
// What the controls' own code shares: the property errors VB raises, letter
// case ignored in comparisons, and typing through KeyPress. Internal to the
// window model: not for callers.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/ui/control.h"
#include "platform/vb/vb_error.h"

namespace tds::ui::detail {

vb::VbError invalidPropertyValue();  // 380
vb::VbError invalidArrayIndex();     // 381
vb::VbError invalidCall();           // 5
// Error 380 unless `v` is vbLeftJustify, vbRightJustify or vbCenter.
void requireAlignment(int v);

// The length of a text as a control's SelStart and SelLength count it: its
// bytes, as an int.
int textLength(const std::string& s);
// Letters compared as the controls compare them (a list's search, its sorted
// order): the ASCII letters without regard to case, every other byte as it is.
int lowerChar(unsigned char c);
bool equalNoCase(const std::string& a, const std::string& b);
// Whether `a` sorts before `b`, byte by byte with lowerChar.
bool lessNoCase(const std::string& a, const std::string& b);

// Typing: each ASCII character goes through KeyPress (the form's first when it
// previews keys); what is left is handed to `insert`. Characters beyond ASCII
// (a UTF-8 sequence) are inserted whole, without KeyPress.
void typeCharacters(Control& control, const std::string& text,
                    const std::function<void(const std::string&)>& insert);

}  // namespace tds::ui::detail
