/*
 * Opens the tax payment page in a browser, fills it from a window's hidden boxes and leaves the
 * browser to the user; a second window shows a FAQ. ShowOnlinePaymentProcedure loads the window,
 * writes the boxes and shows it. The button's click then opens the address built at load, waits
 * for the page and calls Ie1_DocumentComplete, which sends the first page and calls itself to fill
 * the second. Ie1 and pageFlag_ carry the state between these steps. Waiting runs the message
 * loop, so Close can drop Ie1 meanwhile, and Ie1 has to be tested again after a wait.
 */
#include "challans/frm_online_payment.h"

#include <cctype>
#include <functional>
#include <utility>

#include "challans/deductor_particulars.h"
#include "core/context.h"
#include "core/settings_file.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The first text is looked up by GetText, the second is compared with the page's options. Both
// comparisons are exact, so a changed letter or blank in either text ends the match: Salary gives
// 92B - Payment of Employees other than Govt. Employees, salary gives nothing.
const std::pair<const char*, const char*> kNatureOptions[] = {
    {"Interest on Securities", "193 - Interest on Securities"},
    {"Dividend", "194 - Dividend"},
    {"Payments to Non-Residents", "195 - Other sums payable to a non-resident"},
    {"Winning from Horse Races", "4BB - Winning from Horse race"},
    {"National Savings Scheme (NSS)",
     "4EE - Payments in respect of Deposits under National Saving Schemes"},
    {"TCS : Alcoholic liquor for human consumption",
     "6CA - Alcoholic liquor for human consumption"},
    {"TCS : Timber obtained under a forest lease.", "6CB - Timber obtained under forest lease"},
    {"TCS : Timber obtained by any mode other than under a forest lease",
     "6CC - Timber obtained other than forest lease"},
    {"TCS : Any other forest produce not being timber or tendu leaves",
     "6CD - Any other forest produce not being timber or tendu leaves"},
    {"TCS : Scrap", "6CE - Scrap"},
    {"TCS : Collection at Source from contractors or licensee or lease relating to Parking lots 6 "
     "C F",
     "6CF - Parking Lot"},
    {"TCS : Collection at Source from contractors or licensee or lease relating to toll plaza",
     "6CG - Toll Plaza"},
    {"TCS : Collection at Source from contractors or licensee or lease relating to mine or quarry",
     "6CH - Mining and Quarrying"},
    {"Salary-G", "92A - Payment to Govt. Employees other than Union Govt. employees"},
    {"Salary", "92B - Payment of Employees other than Govt. Employees"},
    {"Interest other than Interest on Securities",
     "94A - Interest other than Interest on Securities"},
    {"Winning From Lotteries & Puzzles", "94B - Winning from lotteries and crossword puzzles"},
    {"Payment to Contractors / Sub-Contractors",
     "94C - Payment of contractors and sub-contractors"},
    {"Insurance Commission", "94D - Insurence commission"},
    {"Non-resident Sportsman or Sports Association",
     "94E - Payments to non-resident Sportsmen/Sport Associations"},
    {"Payments on account of Re-purchase of Units by Mutual Funds or UTI",
     "94F - Payments on account of Re-purchase of Units by Mutual Funds of UTI"},
    {"Commission on sale of lottery tickets",
     "94G - Commission,prize etc. on sale of Lottery tickets"},
    {"Commission/Brokerage", "94H - Commission or Brokerage"},
    {"Rent", "94I - Rent"},
    {"Fees for Professional or Technical Services",
     "94J - Fees for Professional or Technical Services"},
    {"Compensation on Acquisition of capital assets",
     "94L - Payment of Compensation on Acquisition of Certain Immovable property"},
    {"Income in respect of units of Non-Residents",
     "96A - Income in respect of Units of non-residents"},
    {"Payments in respect of Units to an Offshore Fund",
     "96B - Payments in respect of Units to an Offshore Fund"},
    {"Income from Foreign Currency Bonds",
     "96C - Income from foreign currency Bonds or Shares of Indian company payable to a "
     "non-resident"},
    {"Income of FII from Securities",
     "96D - Income of Foreign Institutional investors from securities"},
};

// The questions and answers, around the help desk's contacts in the answer
// on whom to contact.
const char* const kFaqBeforeHelpDesk =
    "1. What is online payment of taxes?\r\n"
    "It is paying direct taxes through the Internet: the challan is filled in on the tax "
    "information network's pages and the amount is paid from a net-banking account.\r\n"
    "----------------------------------------------------------------------\r\n"
    "2. Who can pay online?\r\n"
    "Any taxpayer with a net-banking account at one of the banks that take part.\r\n"
    "----------------------------------------------------------------------\r\n"
    "3. How do I know which banks offer it?\r\n"
    "The payment page lists the banks that take part; choose yours there.\r\n"
    "----------------------------------------------------------------------\r\n"
    "4. What do I enter on the pages?\r\n"
    "The TAN for challan 281 (the PAN for the other challans), the name and address, the "
    "assessment year, the major head, the minor head and the type of payment.\r\n"
    "----------------------------------------------------------------------\r\n"
    "5. Are these data checked?\r\n"
    "The TAN or PAN is checked against the department's records and the name is shown for "
    "confirmation before you go on.\r\n"
    "----------------------------------------------------------------------\r\n"
    "6. What happens after the data are confirmed?\r\n"
    "You choose your bank and are taken to its net-banking site.\r\n"
    "----------------------------------------------------------------------\r\n"
    "7. How do I pay on the bank's site?\r\n"
    "Log in with your net-banking user id and password, enter the amounts and confirm the "
    "payment.\r\n"
    "----------------------------------------------------------------------\r\n"
    "8. What proof of payment do I get?\r\n"
    "The bank shows a counterfoil with the challan identification number (CIN): the BSR code of "
    "the branch, the date of deposit and the challan serial number. Keep it; the CIN is quoted "
    "in the return.\r\n"
    "----------------------------------------------------------------------\r\n"
    "9. When can I pay?\r\n"
    "At any time the bank's net-banking service is available; payments after the bank's cut-off "
    "time carry the next working day's date.\r\n"
    "----------------------------------------------------------------------\r\n"
    "10. Whom do I contact about a problem with the payment?\r\n"
    "Your bank, for a problem with the debit of your account; the tax information network's "
    "help desk";
// Starts with a blank because it follows directly on help desk or on the closing bracket of the
// contacts.
const char* const kFaqAfterHelpDesk =
    " for a problem with its pages.\r\n"
    "----------------------------------------------------------------------\r\n"
    "11. Where do I inquire about the status of a challan?\r\n"
    "On the tax information network's challan status inquiry, with the CIN.\r\n"
    "----------------------------------------------------------------------\r\n"
    "12. Which banks take part?\r\n"
    "The authorised banks that offer net-banking; the payment page names them.\r\n"
    "----------------------------------------------------------------------\r\n"
    "13. Is the payment secure?\r\n"
    "The pages and the bank's site are reached over an encrypted (https) connection.\r\n"
    "----------------------------------------------------------------------\r\n"
    "14. Can I print the challan?\r\n"
    "Yes: print the counterfoil the bank shows after the payment.\r\n"
    "----------------------------------------------------------------------\r\n"
    "15. What are the benefits of paying online?\r\n"
    "No queue at the bank, payment at any time and place, and the CIN at once as proof.\r\n";

// The FAQ with the help desk's e-mail address and telephone number from the
// settings file; either is left out when the file names none.
std::string faqText() {
    std::vector<std::string> contacts;
    // A value of blanks counts as missing after Trim, so it adds neither a bracket nor a comma.
    if (std::string email = vb::LCase(vb::Trim(GetPayValue("HELPDESKEMAIL"))); !email.empty())
        contacts.push_back(email);
    if (std::string phone = vb::Trim(GetPayValue("HELPDESKPHONE")); !phone.empty())
        contacts.push_back(phone);
    std::string helpDesk;
    // The first contact opens the bracket and a second follows a comma, which gives (e-mail,
    // telephone). Without contacts the string stays empty and the sentence reads straight on.
    for (const auto& c : contacts) helpDesk += (helpDesk.empty() ? " (" : ", ") + c;
    if (!helpDesk.empty()) helpDesk += ")";
    return kFaqBeforeHelpDesk + helpDesk + kFaqAfterHelpDesk;
}

// A state as the page's list is compared with it: blanks dropped, upper case.
std::string stateKey(const std::string& text) {
    // Maha Rashtra and MAHARASHTRA both become MAHARASHTRA. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    std::string key;
    for (char c : text)
        if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Accepts letters, digits, dots and hyphens, then an optional colon and a port of one to five
// digits. Slashes, question marks, blanks and @ are refused, which keeps a path, a query or a user
// name out of the address.
bool isHostName(const std::string& host) {
    if (host.empty()) return false;
    const auto colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!vb::IsDigit(c)) return false;
    return true;
}

// Runs one step of driving the page; a step that fails is passed over.
void skipFailure(const std::function<void()>& action) {
    // Catches vb::VbError alone; another exception still reaches the caller. Results the step
    // assigns keep their earlier value when it fails, which is why callers set them to false or
    // empty first.
    try {
        action();
    } catch (const vb::VbError&) {
    }
}

}  // namespace

// An empty result means refused, and cmdBankPayment_Click opens nothing for it. A blank setting is
// not refused but replaced by the default host.
std::string OnlinePaymentAddress(const std::string& setting) {
    std::string host = vb::Trim(setting);
    if (host.empty()) host = kDefaultOnlinePaymentHost;
    const auto scheme = host.find("://");
    if (scheme != std::string::npos) {
        // The scheme is compared without regard to case, so HTTPS passes while http and file end
        // here.
        if (vb::LCase(host.substr(0, scheme)) != "https") return {};
        // Skips the three characters of ://. Slashes at the end are dropped for this form alone; a
        // bare host followed by a slash keeps it and is refused by isHostName.
        host = host.substr(scheme + 3);
        while (!host.empty() && host.back() == '/') host.pop_back();
    }
    if (!isHostName(host)) return {};
    return "https://" + vb::LCase(host) + kOnlinePaymentPath;
}

std::string GetText(const std::string& natureOfPayment) {
    for (const auto& [nature, option] : kNatureOptions)
        if (natureOfPayment == nature) return option;
    return {};
}

// ------------------------------------------------------------------ payment window

FrmOnlinePaymentProcedure::FrmOnlinePaymentProcedure() : Form("FrmOnlinePaymentProcedure") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdClose);
    Caption("Procedure for e-payment of taxes.");
    for (ui::TextBox* box :
         {&txttan, &txtpname, &txtpadd1, &txtpadd2, &txtpadd3, &txtpadd4, &txtpadd5, &txtaddpin,
          &txtpstate, &txtpCorporate, &txtpnoncorporate, &txtnatureofpayment, &txtpassesmentyear})
        box->Visible(false);
    cmdBankPayment.Caption("Click here to make online challan payment.");
    cmdBankPayment.FontBold(true);
    CmdFAQ.Caption("Read FAQ Also");
    CmdClose.Caption("&Close");
    CmdClose.Cancel(true);
    // The wide link button, the other two under it; the hidden boxes the
    // page is filled from keep a place of their own out of sight.
    ui::FormLayout l(*this);
    for (ui::TextBox* box :
         {&txttan, &txtpname, &txtpadd1, &txtpadd2, &txtpadd3, &txtpadd4, &txtpadd5, &txtaddpin,
          &txtpstate, &txtpCorporate, &txtpnoncorporate, &txtnatureofpayment, &txtpassesmentyear})
        l.unseen(*box);
    const double width = ui::buttonRowWidth({&CmdFAQ, &CmdClose}) + 2400;
    l.place(cmdBankPayment, width, 2 * ui::layout::kButtonHeight).nextRow(ui::layout::kMargin);
    l.buttonsEndingAt({&CmdFAQ, &CmdClose}, ui::layout::kMargin + width);
    l.fitForm();
    // No control box: Close (or Esc) ends the window.
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    // Read once at load, so an edited setting takes effect when the window is next opened.
    onLoad = [this] { paymentAddress = OnlinePaymentAddress(GetPayValue("ONLINEPAYMENTHOST")); };
    cmdBankPayment.onClick = [this] { cmdBankPayment_Click(); };
    CmdFAQ.onClick = [] {
        FrmOnlinePaymentFAQ faq;
        faq.ShowModal();
    };
    CmdClose.onClick = [this] {
        // Dropping the browser makes the loop in waitForPage end if Close is pressed during a
        // wait; unloading alone would leave that loop running.
        Ie1.reset();
        Unload();
    };
}

void FrmOnlinePaymentProcedure::restoreButton() {
    cmdBankPayment.Caption("Click here to make online challan payment.");
    cmdBankPayment.Enabled(true);
}

void FrmOnlinePaymentProcedure::cmdBankPayment_Click() {
    const std::string& title = context().ApplicationTitle;
    // Tested before the button is disabled, so the window stays usable after the message.
    if (paymentAddress.empty()) {
        ui::MsgBox(
            "The online payment service's address in the setting ONLINEPAYMENTHOST is not "
            "a secure (https) address of a host; nothing was opened.",
            ui::vbCritical, title);
        return;
    }
    cmdBankPayment.Caption("Please wait while processing..........");
    // waitForPage handles events while this method is still running; an enabled button could be
    // clicked again and replace Ie1 in the middle of the wait.
    cmdBankPayment.Enabled(false);
    // Each attempt starts with the first page, also after one that failed.
    pageFlag_ = false;
    try {
        Ie1 = automation::createBrowser();
        Ie1->navigate(paymentAddress);
        if (!waitForPage()) return;  // closed meanwhile
    } catch (const vb::VbError& e) {
        Ie1.reset();
        restoreButton();
        ui::MsgBox("The online payment page could not be opened.\n" + e.description(),
                   ui::vbCritical, title);
        return;
    }
    // Outside the try block: from here on a failed step is passed over by skipFailure and the user
    // still gets the browser.
    Ie1_DocumentComplete();
}

bool FrmOnlinePaymentProcedure::waitForPage() {
    // Ie1 is tested again on each pass because DoEvents may run Close, which resets it.
    // pageComplete can also throw, for instance on a time-out; the exception leaves the loop and
    // the caller deals with it.
    while (Ie1) {
        if (Ie1->pageComplete()) return true;
        ui::DoEvents();
    }
    return false;
}

void FrmOnlinePaymentProcedure::Ie1_DocumentComplete() {
    if (!Ie1) return;
    // pageFlag_ is set before the call of this same method further down, which therefore takes the
    // other branch and fills the second page; set later, the call would send the first page again.
    if (!pageFlag_) {
        // The first page: challan 281 chosen, its form sent.
        pageFlag_ = true;
        skipFailure([&] { Ie1->setValueByName("R2", "281"); });
        bool sent = false;
        // sent stays false both when the page has no such form and when the step throws.
        skipFailure([&] { sent = Ie1->submitForm("selectform"); });
        ui::DoEvents();
        bool nextPage = false;
        // A time-out leaves nextPage false, the same as a closed browser; the test of Ie1 below
        // tells the two apart.
        if (sent) skipFailure([&] { nextPage = waitForPage(); });
        if (!Ie1) return;  // closed meanwhile
        if (nextPage) {
            Ie1_DocumentComplete();
        } else {
            // A first page of another shape, or a next page that never came:
            // the person carries on from what could be filled.
            handOverBrowser();
            Unload();
        }
        return;
    }
    fillSecondPage();
}

void FrmOnlinePaymentProcedure::handOverBrowser() {
    // Comes before the reset, which destroys the object: a browser destroyed without being handed
    // over is closed, so the order decides whether the page stays open.
    skipFailure([&] { Ie1->handOver(); });
    Ie1.reset();  // the browser now belongs to the person
}

void FrmOnlinePaymentProcedure::fillSecondPage() {
    // The boxes hold True or False as text. If neither says True, no major head is checked.
    const bool company = vb::EqualsIgnoreCase(txtpCorporate.Text(), "True");
    const bool otherThanCompany = vb::EqualsIgnoreCase(txtpnoncorporate.Text(), "True");
    std::vector<std::string> notOffered;
    std::vector<automation::PageElement> elements;
    // If the elements cannot be read the list stays empty, nothing is filled and the browser is
    // still handed over.
    skipFailure([&] { elements = Ie1->formElements(); });
    auto chooseOption = [&](const automation::PageElement& e, const std::string& wanted,
                            bool ignoreBlanksAndCase, const std::string& what) {
        int found = -1;
        // Takes the first equal option. With blanks and case ignored, MAHARASHTRA finds Maha
        // Rashtra at index 1 of Karnataka, Maha Rashtra, Tamil Nadu.
        for (std::size_t i = 0; i < e.options.size(); ++i) {
            const bool equal = ignoreBlanksAndCase ? stateKey(e.options[i]) == stateKey(wanted)
                                                   : e.options[i] == wanted;
            if (equal) {
                found = static_cast<int>(i);
                break;
            }
        }
        // An option the page does not offer is left for the person to choose:
        // nothing is chosen in its place.
        if (found < 0) notOffered.push_back(what + " \"" + wanted + "\"");
        // Runs with -1 too. Without the call an option the page had preselected would stay and
        // look like the deductor's own state or year.
        skipFailure([&] { Ie1->selectIndex(e, found); });
    };
    // The keys are in lower case because the page's names are lowered before the comparison:
    // Add_Line1 finds add_line1.
    const std::pair<const char*, const ui::TextBox*> plain[] = {
        {"tan", &txttan},         {"name", &txtpname},      {"add_line1", &txtpadd1},
        {"add_line2", &txtpadd2}, {"add_line3", &txtpadd3}, {"add_line4", &txtpadd4},
        {"add_line5", &txtpadd5}, {"add_pin", &txtaddpin}};
    for (const auto& e : elements) {
        const std::string node = vb::LCase(e.nodeName);
        // A page may carry a hidden input of the same name as a visible one, such as tan; the
        // hidden one keeps its value. A button node is passed over too, even if its name fits.
        if ((node != "input" && node != "select") || vb::LCase(e.type) == "hidden") continue;
        const std::string name = vb::LCase(e.name);
        bool done = false;
        for (const auto& [field, box] : plain) {
            if (name == field) {
                // Before C++20 a lambda cannot capture a structured binding, hence the copy of the
                // pointer under its own name.
                skipFailure([&, box = box] { Ie1->setValue(e, box->Text()); });
                done = true;
                break;
            }
        }
        if (done) continue;
        if (name == "add_state") {
            chooseOption(e, txtpstate.Text(), true, "the state");
        } else if (name == "majorhead") {
            // The radio buttons of a group share a name and differ in value, so each comes past
            // here in its own turn and the fitting one is checked.
            if (e.value == "0020" && company) {
                skipFailure([&] { Ie1->setChecked(e, true); });
                // A separate step from the check above, so that one can fail without stopping the
                // other. The number follows the radio: 1 with 0020, 2 with 0021.
                skipFailure([&] { Ie1->setValueByName("MajorHeadRadio", "1"); });
            } else if (e.value == "0021" && otherThanCompany) {
                skipFailure([&] { Ie1->setChecked(e, true); });
                skipFailure([&] { Ie1->setValueByName("MajorHeadRadio", "2"); });
            }
        } else if (name == "minorhead") {
            if (e.value == "200") {
                skipFailure([&] { Ie1->setChecked(e, true); });
                skipFailure([&] { Ie1->setValueByName("MinorHeadRadio", "1"); });
            }
        } else if (name == "naturepayment") {
            // Salary becomes the 92B text. An element without that option, a plain input included,
            // gets the text as its value instead.
            const std::string option = GetText(txtnatureofpayment.Text());
            int found = -1;
            for (std::size_t i = 0; i < e.options.size(); ++i)
                if (e.options[i] == option) found = static_cast<int>(i);
            if (found >= 0)
                skipFailure([&] { Ie1->selectIndex(e, found); });
            else
                skipFailure([&] { Ie1->setValue(e, option); });
        } else if (name == "assessyear") {
            chooseOption(e, txtpassesmentyear.Text(), false, "the assessment year");
        }
    }
    // Done before the message, so the browser already belongs to the user while the message is
    // open, and before Unload.
    handOverBrowser();
    if (!notOffered.empty()) {
        std::string list;
        for (const auto& n : notOffered) list += (list.empty() ? "" : ", ") + n;
        ui::MsgBox(
            "The payment page does not offer " + list + ". Please choose it on the page yourself.",
            ui::vbExclamation, context().ApplicationTitle);
    }
    Unload();
}

// ------------------------------------------------------------------ FAQ

FrmOnlinePaymentFAQ::FrmOnlinePaymentFAQ() : Form("FrmOnlinePaymentFAQ") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdClose);
    Caption("FAQ about online challan payment");
    onQueryUnload = [](bool& cancel, int mode) { cancel = mode == ui::vbFormControlMenu; };
    Text1.MultiLine(true);
    Text1.Locked(true);
    onLoad = [this] { Text1.Text(faqText()); };
    CmdClose.Caption("&Close");
    CmdClose.Cancel(true);
    // The questions and answers fill the window above Close.
    ui::FormLayout l(*this);
    l.place(Text1, 9000, 6600).nextRow();
    l.buttonsEndingAt({&CmdClose}, ui::layout::kMargin + 9000);
    l.fitForm();
    CmdClose.onClick = [this] { Unload(); };
}

// ------------------------------------------------------------------ entry

void ShowOnlinePaymentProcedure() {
    Context& c = context();
    const DeductorParticulars deductor = readDeductorParticulars(*c.CompanyDatabase);
    // The assessment year follows the financial year: one that starts in 2015 and ends in 2016
    // gives 2016 and 2017, stored as 2016-2017 in the context.
    const int startYear = vb::Year(c.FinancialYearStart) + 1;
    const int endYear = vb::Year(c.FinancialYearEnd) + 1;
    c.AssessmentYearText = std::to_string(startYear) + "-" + std::to_string(endYear);
    FrmOnlinePaymentProcedure window;
    // Runs onLoad, which sets paymentAddress, before the boxes are filled and the window is shown.
    window.Load();
    window.txtpname.Text(vb::UCase(deductor.name));
    window.txtpadd1.Text(deductor.flat);
    window.txtpadd2.Text(deductor.premise);
    window.txtpadd3.Text(deductor.road);
    window.txtpadd4.Text(deductor.area);
    window.txtpadd5.Text(deductor.town);
    window.txtaddpin.Text(deductor.pinCode);
    window.txtpstate.Text(deductor.state);
    window.txttan.Text(deductor.tan);
    // Fixed values: the deductor is treated as no company, so fillSecondPage checks the major head
    // 0021, and the nature is Salary.
    window.txtpnoncorporate.Text("True");
    window.txtpCorporate.Text("False");
    window.txtnatureofpayment.Text("Salary");
    const std::string nextYear = std::to_string(vb::Year(c.FinancialYearEnd) + 1);
    // The page's list has the second year with two digits: 2016 and 2017 become 2016-17.
    window.txtpassesmentyear.Text(std::to_string(startYear) + "-" + vb::Right(nextYear, 2));
    // window is a local object, so it and a browser it still holds end with this function; one
    // handed over does not.
    window.ShowModal();
}

}  // namespace tds
