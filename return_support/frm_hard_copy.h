#pragma once
// The paper-return window: prints a finished return text file.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmHardCopy : public ui::Form {
  public:
    frmHardCopy();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
