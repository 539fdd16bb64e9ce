#include "certificates/frm_certificates.h"

#include "core/context.h"

namespace tds {

frmCertificates::frmCertificates() : Form("frmCertificates") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Issue Certificates"); };
}

}  // namespace tds
