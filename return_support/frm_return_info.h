#pragma once
// The quarter dialog that leads to the quarterly return workbook.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class FrmReturnInfo : public ui::Form {
  public:
    FrmReturnInfo();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
