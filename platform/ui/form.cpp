// The form lifecycle, focus, key delivery, the event dispatcher and the
// shared default instances.
#include "platform/ui/form.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <new>

#include "platform/ui/controls.h"
#include "platform/vb/strings.h"

namespace tds::ui {

namespace {

// Every window in existence, and the windows shown modally. Both last as
// long as the process: a window may be destroyed at any moment up to its very
// end (the shared instances at exit, a window a host keeps in a static of its
// own), and it takes itself off these lists then.
std::vector<Form*>& registry() {
    static auto* forms = new std::vector<Form*>;
    return *forms;
}

std::vector<Form*>& modals() {
    static auto* stack = new std::vector<Form*>;
    return *stack;
}

// The modal window a person meets: the newest one still on the screen. One
// that has hidden or unloaded stays on the stack until its ShowModal returns,
// but a key or click meanwhile belongs to the window behind it.
const Form* frontModal() {
    const auto& stack = modals();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->Loaded() && (*it)->Visible()) return *it;
    return nullptr;
}

template <class Fn, class... A>
void raise(const Fn& handler, A&&... args) {
    if (handler) handler(std::forward<A>(args)...);
}

// The character a key produces, 0 for keys that produce none.
int asciiOf(int keyCode, int shift) {
    if (shift & (vbCtrlMask | vbAltMask)) return 0;
    switch (keyCode) {
        case vbKeyBack:
        case vbKeyReturn:
        case vbKeyEscape:
        case vbKeySpace:
            return keyCode;
        default:
            break;
    }
    if (keyCode >= 'A' && keyCode <= 'Z') return (shift & vbShiftMask) ? keyCode : keyCode + 32;
    if (keyCode >= '0' && keyCode <= '9' && !(shift & vbShiftMask)) return keyCode;
    return 0;
}

}  // namespace

Form::Form(std::string name) : name_(std::move(name)) {
    registry().push_back(this);
}

Form::~Form() {
    auto& forms = registry();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& stack = modals();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void Form::registerControl(Control* control) {
    controls_.push_back(control);
}

void Form::Load() {
    if (loaded_) return;
    if (!designSaved_) {
        for (Control* c : controls_) c->saveDesign();
        designedProps_ = props_;
        designSaved_ = true;
    }
    loaded_ = true;
    visible_ = false;
    shownSinceLoad_ = false;
    active_ = nullptr;
    try {
        raise(onLoad);
    } catch (...) {
        // A window whose Load failed is not left half loaded.
        loaded_ = false;
        visible_ = false;
        active_ = nullptr;
        for (Control* c : controls_) c->restoreDesign();
        props_ = designedProps_;
        throw;
    }
}

void Form::Show() {
    if (!loaded_) Load();
    if (!loaded_) return;  // its Load unloaded it
    showWindow();
}

void Form::showWindow() {
    visible_ = true;
    const bool firstShow = !shownSinceLoad_;
    if (firstShow) {
        shownSinceLoad_ = true;
        raise(onResize);
    }
    if (!loaded_ || !visible_) return;
    raise(onActivate);
    if (firstShow) enteredAtShow_ = enteredValues();
    if (loaded_ && visible_ && !active_) giveInitialFocus();
}

void Form::ShowModal() {
    if (!loaded_) Load();
    if (!loaded_) return;
    if (visible_) throw vb::VbError(400, "Form already displayed; can't show modally");
    modal_ = true;
    modals().push_back(this);
    ModalLevel level;
    struct Leave {
        Form* form;
        ~Leave() {
            auto& stack = modals();
            stack.erase(std::remove(stack.begin(), stack.end(), form), stack.end());
            form->modal_ = false;
        }
    } leave{this};
    try {
        showWindow();
        if (loaded_ && visible_) userInterface().runModal(*this);
    } catch (...) {
        visible_ = false;
        throw;
    }
}

void Form::Hide() {
    visible_ = false;
}

void Form::Visible(bool v) {
    if (v) {
        Show();
    } else {
        Hide();
    }
}

bool Form::Unload(int unloadMode) {
    if (!loaded_) return true;
    bool cancel = false;
    raise(onQueryUnload, cancel, unloadMode);
    if (cancel) return false;
    raise(onUnload, cancel);
    if (cancel) return false;
    loaded_ = false;
    visible_ = false;
    shownSinceLoad_ = false;
    active_ = nullptr;
    // The controls go back to their designed state; the form's own members
    // (its results) stay as they are.
    for (Control* c : controls_) c->restoreDesign();
    props_ = designedProps_;
    return true;
}

Control* Form::findControl(const std::string& name, int index) const {
    for (Control* c : controls_) {
        if (c->Index() == index && vb::EqualsIgnoreCase(c->Name(), name)) return c;
    }
    return nullptr;
}

std::string Form::missingControlText(const std::string& name, int index, bool wrongType) const {
    std::string full = name_ + "." + name + (index >= 0 ? "(" + std::to_string(index) + ")" : "");
    return wrongType ? "control " + full + " is not of the type asked for"
                     : "window " + name_ + " has no control " + full;
}

void Form::requireInteractive(const char* what) const {
    std::string prefix = "cannot " + std::string(what) + ": window " + name_;
    if (!loaded_) throw ScriptError(prefix + " is not loaded");
    if (!visible_) throw ScriptError(prefix + " is not shown");
    if (!props_.enabled) throw ScriptError(prefix + " is disabled");
    if (const Form* front = frontModal(); front && front != this)
        throw ScriptError(prefix + " is behind modal window " + front->Name());
}

bool Form::interactive() const {
    const Form* front = frontModal();
    return loaded_ && visible_ && props_.enabled && (!front || front == this);
}

std::vector<Control*> Form::tabOrder() const {
    std::vector<Control*> order = controls_;
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->TabIndex() < b->TabIndex();
    });
    return order;
}

void Form::giveInitialFocus() {
    for (Control* c : tabOrder()) {
        if (c->focusable() && c->tabStopNow() && c->reachable()) {
            active_ = c;
            raise(c->onGotFocus);
            return;
        }
    }
}

bool Form::moveFocus(Control* target) {
    if (active_ == target) return true;
    if (active_ && !active_->userLeave()) return false;
    if (active_ && target->CausesValidation()) {
        bool cancel = false;
        raise(active_->onValidate, cancel);
        if (cancel) return false;
    }
    Control* old = active_;
    active_ = target;
    if (old) raise(old->onLostFocus);
    raise(target->onGotFocus);
    return true;
}

void focusOnRefused(Control& at) {
    Form* form = at.parentForm();
    if (!form || !form->Visible() || !at.focusable() || !at.reachable()) return;
    form->moveFocus(&at);
    // The refused text selected whole: what the person types next replaces it.
    if (auto* box = dynamic_cast<TextBox*>(&at)) {
        box->SelStart(0);
        box->SelLength(static_cast<int>(box->Text().size()));
    } else if (auto* masked = dynamic_cast<MaskEdBox*>(&at)) {
        masked->SelStart(0);
        masked->SelLength(static_cast<int>(masked->Text().size()));
    }
}

void Form::tab(bool backwards) {
    requireInteractive("press Tab");
    dispatch([this, backwards] { deliverKey(vbKeyTab, backwards ? vbShiftMask : 0); });
}

void Form::pressKey(int keyCode, int shift) {
    requireInteractive("press a key");
    dispatch([this, keyCode, shift] { deliverKey(keyCode, shift); });
}

void Form::pressAccessKey(char key) {
    requireInteractive("press an access key");
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (Control* c : tabOrder()) {
        auto* button = dynamic_cast<CommandButton*>(c);
        if (button && button->reachable() && button->accessKey() == wanted) {
            button->click();
            return;
        }
    }
    throw ScriptError("window " + name_ + " has no usable button with access key '" +
                      std::string(1, wanted) + "'");
}

CommandButton* Form::markedButton(bool isDefault) const {
    for (Control* c : controls_) {
        auto* button = dynamic_cast<CommandButton*>(c);
        if (button && button->reachable() && (isDefault ? button->Default() : button->Cancel()))
            return button;
    }
    return nullptr;
}

CommandButton* Form::enterButton() const {
    if (auto* focusedButton = dynamic_cast<CommandButton*>(active_)) return focusedButton;
    if (active_ && active_->takesEnter()) return nullptr;
    return markedButton(true);
}

void Form::deliverKey(int keyCode, int shift) {
    Control* focused = active_;
    // Escape first drops an edit in progress in the focused control (a grid's
    // cell) and goes no further. Enter presses the Default button unless the
    // focused control takes Enter itself: a focused command button (it
    // presses that button), a multi-line box (a new line), the grid (the next
    // cell); Escape presses the Cancel button. A window without such a button
    // leaves the key to the focused control, as any other key: Escape then
    // closes nothing.
    // While a run is under way a key acts only on a control usable then.
    const bool held = runUnderWay();
    if (keyCode == vbKeyEscape && focused && focused->userEscape()) return;
    if (keyCode == vbKeyEscape || (keyCode == vbKeyReturn && !(focused && focused->takesEnter()))) {
        if (CommandButton* button = markedButton(keyCode == vbKeyReturn)) {
            if (held && !button->usableDuringRun()) return;
            static_cast<Control*>(button)->userClick();
            return;
        }
    }
    if (keyCode == vbKeyTab && !(shift & vbAltMask)) {
        // Tab walks a grid's cells and leaves it past the last one; Ctrl+Tab
        // leaves any control at once, as in a Windows dialog.
        const bool backwards = (shift & vbShiftMask) != 0;
        if (!(shift & vbCtrlMask) && focused && focused->userTab(backwards)) return;
        std::vector<Control*> order;
        for (Control* c : tabOrder()) {
            if (c->focusable() && c->tabStopNow() && c->reachable()) order.push_back(c);
        }
        if (order.empty()) return;
        if (backwards) std::reverse(order.begin(), order.end());
        auto at = std::find(order.begin(), order.end(), focused);
        Control* next = (at == order.end() || at + 1 == order.end()) ? order.front() : *(at + 1);
        moveFocus(next);
        return;
    }
    if (held && !(focused && focused->usableDuringRun())) return;
    int code = keyCode;
    if (props_.keyPreview) raise(onKeyDown, code, shift);
    if (code == 0) return;
    if (focused) raise(focused->onKeyDown, code, shift);
    if (code == 0) return;
    int ascii = asciiOf(code, shift);
    if (ascii != 0 && props_.keyPreview) raise(onKeyPress, ascii);
    if (ascii != 0 && focused) raise(focused->onKeyPress, ascii);
    if (focused && (ascii != 0 || asciiOf(code, shift) == 0)) focused->userKey(code, ascii, shift);
    if (focused) raise(focused->onKeyUp, code, shift);
}

void Form::userClose() {
    requireInteractive("close");
    if (!ControlBox()) {
        // No close box: the window's own way out, the button it names (else
        // its Cancel button), asking first where that would drop typed work.
        CommandButton* out = closeRequestButton();
        if (!out || !out->reachable() || (runUnderWay() && !out->usableDuringRun())) return;
        const bool asks = !closeQuestion_.empty() && enteredValues() != enteredAtShow_;
        if (asks && MsgBox(closeQuestion_, vbQuestion + vbYesNo + vbDefaultButton2) != vbYes)
            return;
        closeAgreed_ = asks;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{closeAgreed_};
        static_cast<Control*>(out)->userClick();
        return;
    }
    dispatch([this] { Unload(vbFormControlMenu); });
}

std::vector<std::string> Form::enteredValues() const {
    std::vector<std::string> values;
    for (const Control* c : controls_) {
        if (const auto* t = dynamic_cast<const TextBox*>(c)) {
            values.push_back(t->Text());
        } else if (const auto* m = dynamic_cast<const MaskEdBox*>(c)) {
            values.push_back(m->Text());
        } else if (const auto* b = dynamic_cast<const ComboBox*>(c)) {
            values.push_back(std::to_string(b->ListIndex()) + ":" + b->Text());
        } else if (const auto* k = dynamic_cast<const CheckBox*>(c)) {
            values.push_back(std::to_string(k->Value()));
        } else if (const auto* o = dynamic_cast<const OptionButton*>(c)) {
            values.push_back(o->Value() ? "1" : "0");
        } else if (const auto* d = dynamic_cast<const DTPicker*>(c)) {
            values.push_back(d->shownText());
        }
    }
    return values;
}

void Form::userClick() {
    requireInteractive("click");
    if (runUnderWay()) return;  // the window's own click could start work
    dispatch([this] { raise(onClick); });
}

double Form::ScaleWidth() const {
    return std::max(0.0, Width() - userInterface().windowFrame().width);
}

double Form::ScaleHeight() const {
    return std::max(0.0, Height() - userInterface().windowFrame().height);
}

void Form::userResize(double width, double height) {
    requireInteractive("resize");
    if (!sizable()) throw ScriptError("window " + name_ + " has a fixed size");
    dispatch([this, width, height] {
        props_.width = width;
        props_.height = height;
        raise(onResize);
    });
}

void Form::BorderStyle(int v) {
    if (v < vbBSNone || v > vbSizableToolWindow)
        throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    props_.borderStyle = v;
    // A window made sizable gets the title bar's buttons a sizable window
    // has; a dialog or tool window loses them.
    props_.minButton = props_.maxButton = v == vbSizable;
}

std::vector<Form*> Form::allForms() {
    return registry();
}

std::vector<Form*> Form::loadedForms() {
    std::vector<Form*> loaded;
    for (Form* f : registry()) {
        if (f->loaded_) loaded.push_back(f);
    }
    return loaded;
}

const std::vector<Form*>& Form::modalStack() {
    return modals();
}

// What could not be done reaches the person as the error's own words, and
// that the window is still there to try again: no number or place in the
// code, which tell him nothing.
namespace {
const std::string kNotFinished = "What was asked was not finished; the window stays open.";
const std::string kUnexplainedFailure =
    "What was asked was not finished, for a reason the program cannot tell; the window "
    "stays open.";
}  // namespace

std::string Form::unhandledErrorText(const std::exception& error) {
    std::string why = vb::toVbError(error).description();
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    if (why.empty()) return kUnexplainedFailure;
    return why + ".\n\n" + kNotFinished;
}

void Form::dispatch(const std::function<void()>& event) {
    try {
        event();
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        FailureMsgBox(unhandledErrorText(e), vbCritical);
    } catch (...) {
        FailureMsgBox(kUnexplainedFailure, vbCritical);
    }
}

namespace detail {

namespace {
// The shared instances. Those still alive when the process ends are destroyed
// then, like any other window.
struct SharedInstances {
    std::map<std::type_index, std::unique_ptr<Form>> forms;
    ~SharedInstances() { destroyAll(); }
    void destroyAll() {
        // Destroyed outside the map: a form's destructor must not find it half erased.
        auto instances = std::move(forms);
        forms.clear();
        instances.clear();
    }
};

SharedInstances& defaults() {
    static SharedInstances instances;
    return instances;
}
}  // namespace

Form* findDefaultInstance(std::type_index type) {
    auto& forms = defaults().forms;
    auto it = forms.find(type);
    return it == forms.end() ? nullptr : it->second.get();
}

Form& storeDefaultInstance(std::type_index type, std::unique_ptr<Form> form) {
    return *(defaults().forms[type] = std::move(form));
}

}  // namespace detail

void resetDefaultInstances() {
    detail::defaults().destroyAll();
}

}  // namespace tds::ui
