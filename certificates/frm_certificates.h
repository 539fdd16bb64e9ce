#pragma once
// The certificates window: Form 16 and Form 12BA.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmCertificates : public ui::Form {
  public:
    frmCertificates();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
