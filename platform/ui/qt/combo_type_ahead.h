#pragma once
// Typing in a drop-down list, as a person does in one on Windows: the keys
// typed one after the other choose the first entry whose caption begins with
// all of them ("Interest o" chooses "Interest on NSC VIII", not the first
// entry that begins with "Interest"), letter case aside. Internal to the
// frontend.
//
// A pause of more than a second starts a new search, and so do another key
// (an arrow, Tab) and the focus leaving the box. A blank is a letter like
// any other while a search goes on; typed alone, it drops the list down, as
// Qt's boxes do. Nothing begins with what was typed: the choice stays. In the
// list dropped down, the keys move the entry marked there, which Enter
// chooses; in the closed box they choose it at once (`activated`, as a
// person's pick from the list). Enter closes the list dropped down even
// while it marks no entry, the choice left as it was.
//
// The list drops down marking the entry chosen, or none when nothing is
// chosen: Down then marks the first entry, as in a Windows drop-down list.
class QComboBox;

namespace tds::ui::qt {

// Gives the box (a drop-down list: not editable) the typing and the marking above.
void typeToChoose(QComboBox& box);

}  // namespace tds::ui::qt
