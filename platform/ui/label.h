#pragma once
// The label: a caption the program writes and a person reads. A host hands the
// component one of its own to show the progress of a projection run (made
// with no form: `Label(nullptr, "lblProgress")`). See control.h for the
// conventions every control follows.
#include <functional>
#include <string>

#include "platform/ui/control.h"
#include "platform/vb/export.h"

namespace tds::ui {

struct KESTRUM_EXPORT LabelData {
    std::string caption;
    int alignment = vbLeftJustify;
    bool autoSize = false;
    bool wordWrap = false;
    int borderStyle = 0;
};

class KESTRUM_EXPORT Label : public StatefulControl<LabelData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "Label"; }
    bool focusable() const override { return false; }

    const std::string& Caption() const;
    void Caption(std::string v);  // fires Change when the caption changes
    int Alignment() const;
    void Alignment(int v);
    bool AutoSize() const;
    void AutoSize(bool v);
    bool WordWrap() const;
    void WordWrap(bool v);
    int BorderStyle() const;
    void BorderStyle(int v);

    std::function<void()> onChange;
};

}  // namespace tds::ui
