#pragma once
// Online payment of tax deducted from salaries: the payment window copies the
// employer's details from the company row into hidden boxes, opens the tax
// department's payment page in a browser, picks challan 281 on the first page,
// fills the deductor's details on the second and hands the browser to the
// person, who checks the data, chooses the bank and pays. Nothing is stored.
//
// The service's host is the setting ONLINEPAYMENTHOST of the settings file;
// only a secure (https) address is ever opened.
#include <memory>
#include <string>

#include "platform/automation/browser.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

// The path of the payment page on the service's host.
inline constexpr const char* kOnlinePaymentPath = "/etaxnew/tdsnontds.jsp";
// The host used when the settings file names none.
inline constexpr const char* kDefaultOnlinePaymentHost = "onlineservices.tin.egov-nsdl.com";

// The payment page's address from the setting: a bare host (with an optional
// port) or an https address of that host. Empty when the setting names
// another scheme or is not a host name: such an address is never opened.
std::string OnlinePaymentAddress(const std::string& setting);

// The page's option text for a nature of payment ("" when none).
std::string GetText(const std::string& natureOfPayment);

class FrmOnlinePaymentProcedure : public ui::Form {
  public:
    FrmOnlinePaymentProcedure();

    // The hidden boxes the page is filled from.
    ui::TextBox txttan{this, "txttan"};
    ui::TextBox txtpname{this, "txtpname"};
    ui::TextBox txtpadd1{this, "txtpadd1"};
    ui::TextBox txtpadd2{this, "txtpadd2"};
    ui::TextBox txtpadd3{this, "txtpadd3"};
    ui::TextBox txtpadd4{this, "txtpadd4"};
    ui::TextBox txtpadd5{this, "txtpadd5"};
    ui::TextBox txtaddpin{this, "txtaddpin"};
    ui::TextBox txtpstate{this, "txtpstate"};
    ui::TextBox txtpCorporate{this, "txtpCorporate"};
    ui::TextBox txtpnoncorporate{this, "txtpnoncorporate"};
    ui::TextBox txtnatureofpayment{this, "txtnatureofpayment"};
    ui::TextBox txtpassesmentyear{this, "txtpassesmentyear"};

    ui::CommandButton cmdBankPayment{this, "cmdBankPayment"};
    ui::CommandButton CmdFAQ{this, "CmdFAQ"};
    ui::CommandButton CmdClose{this, "CmdClose"};

    // The address opened (the setting read when the window is created).
    std::string paymentAddress;

    void cmdBankPayment_Click();
    // A page of the service has loaded: the first picks challan 281, the
    // second is filled from the hidden boxes.
    void Ie1_DocumentComplete();

  private:
    // Waits for the page being loaded, yielding to the message loop on every
    // pass; false when Close let go of the browser meanwhile.
    bool waitForPage();
    void fillSecondPage();
    void handOverBrowser();
    void restoreButton();
    std::unique_ptr<automation::Browser> Ie1;
    bool pageFlag_ = false;
};

class FrmOnlinePaymentFAQ : public ui::Form {
  public:
    FrmOnlinePaymentFAQ();
    ui::TextBox Text1{this, "Text1"};
    ui::CommandButton CmdClose{this, "CmdClose"};
};

// Fills the payment window's hidden boxes from the company row and shows it.
void ShowOnlinePaymentProcedure();

}  // namespace tds
