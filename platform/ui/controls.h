#pragma once
// The controls of the window model (the label, list view and tree view are in
// their own headers). See control.h for the conventions every control follows.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/vb/date.h"
#include "platform/vb/variant.h"

namespace tds::ui {

struct TextBoxData {
    std::string text;
    int maxLength = 0;  // 0: no limit
    bool locked = false;
    int alignment = vbLeftJustify;
    bool multiLine = false;
    std::string passwordChar;
    int selStart = 0;
    int selLength = 0;
};

// The text editing shared by text boxes and editable combo boxes: caret and
// selection, typing with KeyPress, MaxLength and Locked, Backspace and Delete.
class TextBox : public StatefulControl<TextBoxData> {
  public:
    TextBox(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "TextBox"; }
    bool usableDuringRun() const override { return true; }

    const std::string& Text() const { return d_.text; }
    // Fires Change when the text changes; the caret goes to the start.
    void Text(std::string v);
    int MaxLength() const { return d_.maxLength; }
    void MaxLength(int v);
    bool Locked() const { return d_.locked; }
    void Locked(bool v) { d_.locked = v; }
    int Alignment() const { return d_.alignment; }
    void Alignment(int v);
    bool MultiLine() const { return d_.multiLine; }
    void MultiLine(bool v) { d_.multiLine = v; }
    const std::string& PasswordChar() const { return d_.passwordChar; }
    void PasswordChar(std::string v) { d_.passwordChar = std::move(v); }
    int SelStart() const { return d_.selStart; }
    void SelStart(int v);  // clamps to the text; clears the selection
    int SelLength() const { return d_.selLength; }
    void SelLength(int v);  // clamps to the text after SelStart
    std::string SelText() const;
    void SelText(const std::string& v);  // replaces the selection (fires Change)

    std::function<void()> onChange;

    // A person types `text` at the caret, one KeyPress per character; a
    // handler that sets KeyAscii to 0 swallows the character.
    void typeText(const std::string& text);
    // A person selects everything and types `text` over it.
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;
    // Inserts one typed character when the control accepts it.
    virtual void insertTyped(char c);
};

struct CommandButtonData {
    std::string caption;
    bool isDefault = false;
    bool isCancel = false;
};

class CommandButton : public StatefulControl<CommandButtonData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "CommandButton"; }
    // The Cancel button stops a run (or closes its window) while it is under way.
    bool usableDuringRun() const override { return Cancel(); }

    // The caption as designed, "&" marking the access key ("&Process Projection").
    const std::string& Caption() const;
    void Caption(std::string v);
    // The access key (lower case), or 0 when the caption has none.
    char accessKey() const;
    // Enter presses the Default button, Escape the Cancel button.
    bool Default() const;
    void Default(bool v);
    bool Cancel() const;
    void Cancel(bool v);
    // Setting Value to true in code clicks the button, as in VB.
    void Value(bool v);

  protected:
    void userClick() override;
    void userKey(int keyCode, int keyAscii, int shift) override;
};

struct CheckBoxData {
    std::string caption;
    int value = vbUnchecked;
    int alignment = vbLeftJustify;
};

class CheckBox : public StatefulControl<CheckBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "CheckBox"; }

    const std::string& Caption() const;
    void Caption(std::string v);
    int Value() const;
    // vbUnchecked, vbChecked or vbGrayed (else error 380); fires Click when it changes.
    void Value(int v);
    int Alignment() const;
    void Alignment(int v);

  protected:
    void userClick() override;  // unchecked -> checked, checked or grayed -> unchecked
    void userKey(int keyCode, int keyAscii, int shift) override;
};

struct OptionButtonData {
    std::string caption;
    bool value = false;
};

// Option buttons in the same container (frame, picture box or the form itself)
// form one group: setting one clears the others.
class OptionButton : public StatefulControl<OptionButtonData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "OptionButton"; }

    const std::string& Caption() const;
    void Caption(std::string v);
    bool Value() const;
    // True clears the rest of the group and fires Click when it was false.
    void Value(bool v);

  protected:
    void userClick() override;
};

struct FrameData {
    std::string caption;
};

class Frame : public StatefulControl<FrameData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "Frame"; }
    bool focusable() const override { return false; }
    const std::string& Caption() const;
    void Caption(std::string v);
};

struct PictureBoxData {
    int align = vbAlignNone;
    int borderStyle = 1;
    bool autoRedraw = false;
    std::string picture;
};

class PictureBox : public StatefulControl<PictureBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "PictureBox"; }
    // Docking along an edge of the form (vbAlignBottom ...).
    int Align() const;
    void Align(int v);
    int BorderStyle() const;
    void BorderStyle(int v);
    bool AutoRedraw() const;
    void AutoRedraw(bool v);
    // The file of the picture shown, empty for none.
    const std::string& Picture() const;
    void Picture(std::string path);
    void Cls();
};

struct ListData {
    struct Item {
        std::string text;
        long itemData = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    int listIndex = -1;
    int newIndex = -1;
    bool sorted = false;
};

// The item list shared by combo boxes and list boxes (VB's AddItem, List,
// ListCount, ListIndex, ItemData, NewIndex, Sorted).
template <class Extra>
struct ListControlData : ListData, Extra {};

class ComboBox : public StatefulControl<ListControlData<TextBoxData>> {
  public:
    enum Style : int { vbComboDropdown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };
    ComboBox(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "ComboBox"; }

    int Style() const { return style_; }
    void Style(int v);  // a design-time choice
    // Adds an item at `index` (-1: at the end, or in order when Sorted).
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);  // error 5 when out of range
    void Clear();
    std::string List(int index) const;  // "" out of range, as VB reads it
    void List(int index, std::string text);
    int ListCount() const { return static_cast<int>(d_.items.size()); }
    int ListIndex() const { return d_.listIndex; }
    // -1..ListCount-1 (else error 380); fires Click when it changes.
    void ListIndex(int v);
    long ItemData(int index) const;  // error 381 out of range
    void ItemData(int index, long v);
    int NewIndex() const { return d_.newIndex; }
    bool Sorted() const { return d_.sorted; }
    void Sorted(bool v) { d_.sorted = v; }
    bool Locked() const { return d_.locked; }
    void Locked(bool v) { d_.locked = v; }
    int MaxLength() const { return d_.maxLength; }
    void MaxLength(int v) { d_.maxLength = v; }
    // The drop-down list's Text is its chosen item; setting it chooses the
    // item of that text (letter case ignored) or fails with error 383. The
    // editable styles take any text (Change fires) and choose the item that
    // matches it, if any.
    std::string Text() const;
    void Text(std::string v);
    int SelStart() const { return d_.selStart; }
    void SelStart(int v);
    int SelLength() const { return d_.selLength; }
    void SelLength(int v);

    std::function<void()> onChange;
    std::function<void()> onDropDown;

    // A person opens the list and chooses an item (by index or by its text).
    void userSelect(int index);
    void userSelect(const std::string& itemText);
    // A person types into the editable part (error for the drop-down list).
    void typeText(const std::string& text);
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    int findExact(const std::string& text) const;
    void setText(std::string v);
    int style_ = vbComboDropdown;
};

struct ListBoxExtra {
    int multiSelect = 0;  // 0 none, 1 simple, 2 extended
    int style = 0;        // 0 standard, 1 check boxes
};

class ListBox : public StatefulControl<ListControlData<ListBoxExtra>> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "ListBox"; }

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    std::string List(int index) const;
    void List(int index, std::string text);
    int ListCount() const { return static_cast<int>(d_.items.size()); }
    int ListIndex() const { return d_.listIndex; }
    // Fires Click when it changes; without multi-select it also selects the item.
    void ListIndex(int v);
    long ItemData(int index) const;
    void ItemData(int index, long v);
    int NewIndex() const { return d_.newIndex; }
    bool Sorted() const { return d_.sorted; }
    void Sorted(bool v) { d_.sorted = v; }
    std::string Text() const;  // the item at ListIndex
    int MultiSelect() const { return d_.multiSelect; }
    void MultiSelect(int v) { d_.multiSelect = v; }
    // 1: every item has a check box; Selected tells which are ticked.
    int Style() const { return d_.style; }
    void Style(int v) { d_.style = v; }
    bool Selected(int index) const;  // error 381 out of range
    // Sets one item's selection in code: Click fires, ItemCheck never does.
    void Selected(int index, bool v);
    int SelCount() const;

    // Fired only when a person ticks or unticks an item's check box.
    std::function<void(int& item)> onItemCheck;

    // A person clicks an item (toggles it in a multi-select list).
    void userSelect(int index);
    // A person ticks or unticks an item's check box (Style 1).
    void userCheck(int index, bool checked);

  private:
    void requireIndex(int index) const;
};

struct ProgressBarData {
    double max = 100;
    double min = 0;
    double value = 0;
};

// A progress bar: a numeric maximum, lower bound and value. The value is not
// held within the bounds: a run counting past its maximum keeps counting.
class ProgressBar : public StatefulControl<ProgressBarData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "ProgressBar"; }
    bool focusable() const override { return false; }
    double Max() const;
    void Max(double v);
    double Min() const;
    void Min(double v);
    double Value() const;
    void Value(double v);
};

struct DTPickerData {
    vb::Date value;
    bool checkBox = false;
    bool checked = true;
    int format = 1;
    std::string customFormat;
    std::optional<vb::Date> minDate;
    std::optional<vb::Date> maxDate;
};

// A date chooser. With CheckBox set it has a tick box, and its Value is Null
// while the box is not ticked.
class DTPicker : public StatefulControl<DTPickerData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "DTPicker"; }

    // A Date, or Null while the tick box is shown and not ticked.
    vb::Variant Value() const;
    // Sets the date and ticks the box; fires Change when the value changes.
    void Value(vb::Date v);
    // Unticks the box; error 380 when the control has no tick box.
    void Value(vb::Null);
    // The date shown, ticked or not.
    vb::Date date() const;
    bool CheckBox() const;
    void CheckBox(bool v);
    // Whether the tick box is ticked (always true without one).
    bool checked() const;
    // Display format: 0 long date, 1 short date, 2 time, 3 custom.
    int Format() const;
    void Format(int v);
    const std::string& CustomFormat() const;
    void CustomFormat(std::string v);
    std::optional<vb::Date> MinDate() const;
    void MinDate(vb::Date v);
    std::optional<vb::Date> MaxDate() const;
    void MaxDate(vb::Date v);

    std::function<void()> onChange;
    std::function<void()> onCloseUp;

    // A person picks a date (ticking the box); error when outside MinDate..MaxDate.
    void userPick(vb::Date v);
    // A person ticks or unticks the box.
    void userTick(bool ticked);

  private:
    void setValue(vb::Date v, bool ticked);
};

struct MaskEdBoxData {
    std::string mask;
    std::string promptChar = "_";
    std::string text;  // with literals and prompts when masked
    int maxLength = 0;
    int selStart = 0;
    int selLength = 0;
    bool locked = false;
};

// A masked edit box. Mask characters: # digit, 9 optional digit, ? letter,
// A letter or digit, a optional letter or digit, & any character, C optional
// any character, > upper case and < lower case for what follows, \ takes the
// next character literally; every other character is a literal shown as is.
class MaskEdBox : public StatefulControl<MaskEdBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "MaskEdBox"; }

    const std::string& Mask() const { return d_.mask; }
    // A new mask shows an empty entry (prompts and literals).
    void Mask(std::string v);
    char PromptChar() const { return d_.promptChar.empty() ? '_' : d_.promptChar[0]; }
    void PromptChar(char c);
    // The text with literals and prompt characters.
    const std::string& Text() const { return d_.text; }
    // Error 380 unless `v` fits the mask (literals in place, prompt characters
    // for unfilled places); "" empties the entry. Fires Change when it changes.
    void Text(std::string v);
    // What was typed into the places, without literals and prompts.
    std::string ClipText() const;
    int MaxLength() const { return d_.maxLength; }
    void MaxLength(int v) { d_.maxLength = v; }
    bool Locked() const { return d_.locked; }
    void Locked(bool v) { d_.locked = v; }
    int SelStart() const { return d_.selStart; }
    void SelStart(int v);  // clears the selection
    int SelLength() const { return d_.selLength; }
    void SelLength(int v);  // clamps to the text after SelStart

    std::function<void()> onChange;

    // A person types at the caret: each character goes into the next place
    // that accepts it, skipping literals; a character no place takes is refused.
    void typeText(const std::string& text);
    // A person clears the entry and types `text`.
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    struct Slot {
        char kind;     // 0 literal, else the mask character
        char literal;  // the literal shown
        int caseRule;  // 0 as typed, 1 upper, 2 lower
    };
    std::vector<Slot> slots() const;
    static bool accepts(const Slot& slot, char c);
    std::string emptyText() const;
};

struct RichTextBoxData {
    std::string text;
    std::string rtf;
    bool locked = false;
    int selStart = 0;
    int selLength = 0;
};

// A rich text box: the plain Text and the RTF document behind it.
class RichTextBox : public StatefulControl<RichTextBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "RichTextBox"; }

    const std::string& Text() const;
    // Replaces the document by plain text (paragraphs at line breaks); fires Change.
    void Text(std::string v);
    const std::string& TextRTF() const;
    // Replaces the document; Text becomes its plain text. Fires Change.
    void TextRTF(std::string rtf);
    bool Locked() const;
    void Locked(bool v);
    int SelStart() const;
    void SelStart(int v);
    int SelLength() const;
    void SelLength(int v);
    // Reads a file: fileType 0 (rtfRTF) an RTF document, 1 (rtfText) plain
    // text. Error 75 when it cannot be read.
    void LoadFile(const std::string& path, int fileType = 0);
    // Finds `text` from `start` (letter case ignored); selects it and returns
    // its position, or -1.
    int Find(const std::string& text, int start = 0);

    std::function<void()> onChange;

    void typeText(const std::string& text);

  private:
    void setBoth(std::string text, std::string rtf);
};

// The plain text of an RTF document: paragraphs and line breaks become CR LF,
// tabs a tab, escaped and Unicode characters UTF-8; font, colour and style
// tables, pictures and other destinations are skipped. Never fails: malformed
// input gives what could be read.
std::string rtfToPlainText(const std::string& rtf);
// A minimal RTF document holding `text` (CR LF or LF ends a paragraph).
std::string plainTextToRtf(const std::string& text);

struct TimerData {
    int interval = 0;
};

// A timer: the driver fires it (HeadlessDriver::fireTimers) while its form is
// loaded, it is enabled and its interval is not zero.
class Timer : public StatefulControl<TimerData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "Timer"; }
    bool focusable() const override { return false; }
    int Interval() const;
    void Interval(int milliseconds);
    bool running() const;  // what fire() requires

    std::function<void()> onTimer;

    // One tick from the message loop; errors are shown by the dispatcher.
    void fire();
};

}  // namespace tds::ui
