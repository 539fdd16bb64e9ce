#pragma once
// What a person does in a widget, handed to the window model, and the redraw
// of every open window that follows. Internal to the frontend.
//
// The widgets of the controls call dispatchUserAction(); the form windows,
// which sit above them, set the redraw when the frontend starts (setRedraw),
// so this file knows nothing of windows.
#include <cstdint>
#include <functional>

class QObject;

namespace tds::ui {
class Control;
class Form;
}  // namespace tds::ui

namespace tds::ui::qt {

// Runs `action` as a person's doing: inside the model's dispatcher (an
// escaping error becomes one message box), then every window is redrawn.
void dispatchUserAction(const std::function<void()>& action);
// A person's action on `control` (or on the window `form`), as
// dispatchUserAction() runs it, but dropped when, by the time it would run,
// the person could no longer act on what he pressed: hidden, greyed, its
// window closed or behind a modal window. What he pressed was drawn usable
// when the event came, but an earlier part of the same event changed the
// window since: the open cell handed to the sheet first (its Change greys
// the button clicked), the MouseUp a release brings before the Click (it
// hides the panel), a menu's pick run once the menu has closed. The action
// is dropped as Qt drops a press on a greyed widget, and the model is never
// asked to do what it would refuse.
void dispatchUserAction(const Control& control, const std::function<void()>& action);
void dispatchUserAction(const Form& form, const std::function<void()>& action);
// The same for a timer's tick, which is nobody's doing: a cell a person is
// typing into stays open. An error that escapes the action (one a window's
// handler did not trap, or a person's action the model refuses) is shown to
// the person in a message box; the window stays.
void tick(const std::function<void()>& action);

// Runs `action` as dispatchUserAction() does, but from the event loop once the
// event being delivered now is over; dropped when `context` is gone by then. A
// pick in a menu goes this way: Qt delivers the click while it closes the menu
// (and deletes a pop-up one), and goes on using the menu and its mouse state
// when the click returns. An entry that opened a modal window inside that click
// would run the window's whole loop there, and the menu's mouse handling would
// resume on widgets freed meanwhile.
void dispatchUserActionAfterEvent(QObject& context, std::function<void()> action);

// Redraws every open window, closes those whose forms are gone, and opens
// windows for forms shown modeless since.
void syncAll();

// The redraw syncAll() runs (until one is set: none).
void setRedraw(std::function<void()> redraw);

// Hands the text of every cell editor still open to the model, as if the person
// had confirmed it, and closes the editor. dispatchUserAction() and the keys a
// window routes run it first: whatever a person does next (a key, a click, a
// button, a sheet tab, closing the window) acts on what was typed, never on the
// cell's old value. False when a cell refused what was typed: the person's next
// action is dropped, as it would act on the old value. The grids register what
// they have open.
bool commitOpenEdits();
// Registers (or, with an empty function, takes back) one grid's commit,
// which answers false when its cell refused the text.
void setOpenEditCommit(const void* owner, std::function<bool()> commit);

// Counts the turns of the event loop: it goes up each time the loop waits
// for events and each time a person's action starts. Code that pumps events
// in a loop runs within one turn; DoEvents paces its redraws by it.
std::uint64_t eventLoopTurns();

}  // namespace tds::ui::qt
