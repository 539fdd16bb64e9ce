// The challan entry window: the ordered checks with their messages, the
// payment options, loading a stored challan and saving through Ok.
#include "challans/frm_challan_add_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "challans/challan_window_fixture_test.h"
#include "platform/vb/numeric.h"

namespace tds::challantest {
namespace {

using Window = frmChallanAddEdit;

// The tests here add no payroll, so the grid opens empty and the rows that addRow appends count
// from 1. A test typically calls fillValid and then spoils or changes one thing, so that a refusal
// can be traced to that change.
class ChallanEntryTest : public ChallanWindowTest {
  protected:
    // A challan every check accepts: cheque of 15/01/2016 deposited on
    // 20/01/2016, income tax 1000 and cess 30.
    static void fillValid(Window& f) {
        // The payment option is left as the window opens it, which is cheque; that is why a cheque
        // date, a drawn-on bank and a cheque number are filled in. The gross amount is not set
        // either: it follows from the tax boxes as 1030.
        f.txtChallanNo.Text("12345");
        f.TxtDate.Text("15/01/2016");
        f.TxtDateDeposit.Text("20/01/2016");
        f.txtIncomeTax.Text("1000");
        f.txtEducationCess.Text("30");
        f.cmbMinorHead.ListIndex(0);
        f.CmbBank.ListIndex(0);
        f.CmbDrawnOn.ListIndex(0);
        f.TxtInstrumentNo.Text("123456");
    }

    // Appends a listed row with `balance` still to deposit and `depositing`
    // typed into it, split as the grid splits it.
    static void addRow(Window& f, const std::string& empId, int month, double depositing,
                       double balance) {
        // Deducted equals the balance, as for a row of which nothing has been deposited. The key
        // carries a prefix before the payment code; a saved row shows the bare "P".
        DistributionLine line;
        line.empId = empId;
        line.monthNo = month;
        line.payTypeKey = "QelvarKeyP";
        line.deducted = balance;
        line.balance = balance;
        f.appendDistributionRow(line);
        // Rows are appended at the end, so the last row is the new one.
        const int row = f.fpSpread1.MaxRows();
        f.fpSpread1.SetText(ColDepositing, row, vb::NumberText(depositing));
        // The split is called here because the amount was set by code and not typed. The tax boxes
        // do not follow it: a test that cares about them sets them itself.
        f.DistributeIntoITSurEdu(row);
    }
};

struct CheckCase {
    const char* name;
    // Applied after fillValid, so it describes the one departure from a challan that passes.
    std::function<void(Window&)> change;
    const char* message;  // "" when the checks pass
    const char* focus;    // the control with the focus afterwards ("" for any)
    int style = -1;       // the message box's style, when it matters
};

TEST_F(ChallanEntryTest, TheChecksRunInOrderWithTheirMessages) {
    // The gross amount is worked out again whenever a tax box changes, so the cases about it write
    // the gross last. Against the parts' sum of 1030, a gross of 500 and a gross of 2000 are
    // refused with different messages.
    const CheckCase cases[] = {
        {"valid", [](Window&) {}, "", ""},
        {"empty serial", [](Window& f) { f.txtChallanNo.Text(""); }, "", ""},
        {"four digits", [](Window& f) { f.txtChallanNo.Text("1234"); },
         "Challan No must be of 5 digits.", "txtChallanNo", ui::vbCritical},
        {"six digits", [](Window& f) { f.txtChallanNo.Text("123456"); },
         "Challan No must be of 5 digits.", "txtChallanNo"},
        {"letter", [](Window& f) { f.txtChallanNo.Text("12a45"); }, "Challan No must be numeric.",
         "txtChallanNo", ui::vbCritical},
        {"cheque date empty", [](Window& f) { f.TxtDate.Text(""); }, "Invalid Date", "TxtDate",
         ui::vbOKOnly},
        {"cash without cheque date",
         [](Window& f) {
             // The cheque date is needed for a cheque only; with cash an empty one passes.
             f.TxtDate.Text("");
             f.OptCash.Value(true);
         },
         "", ""},
        {"deposit date empty",
         [](Window& f) {
             // Cash lifts the need for a cheque date, but the deposit date is required all the
             // same.
             f.OptCash.Value(true);
             f.TxtDateDeposit.Text("");
         },
         "Invalid Date", "TxtDateDeposit"},
        {"deposit date impossible", [](Window& f) { f.TxtDateDeposit.Text("31/02/2016"); },
         "Invalid Date", "TxtDateDeposit"},
        {"gross below the tax", [](Window& f) { f.TxtAmount.Text("500"); },
         "Amount mismatch detected. Total of Income Tax, Surcharge, Edu Cess can not be less than "
         "the Amount distributed among transactions.",
         "txtIncomeTax", ui::vbCritical},
        // The grid's totals are not compared with the tax boxes.
        {"distributed above the tax", [](Window& f) { addRow(f, "E1", 4, 1500, 5000); }, "", ""},
        {"gross above the parts", [](Window& f) { f.TxtAmount.Text("2000"); },
         "Total of TDS, Surcharge, Edu. Cess, Interest, Others do not match with Total Tax. "
         "Please rectify.",
         "", ui::vbCritical},
        {"fractions add up",
         [](Window& f) {
             // In binary floating point these can add up to 0.6000000000000001, depending on the
             // order. An exact comparison with the gross of 0.6 would refuse a correct challan.
             f.txtIncomeTax.Text("0.1");
             f.txtEducationCess.Text("0.2");
             f.txtSurcharge.Text("0.3");
         },
         "", ""},
        {"no minor head", [](Window& f) { f.cmbMinorHead.ListIndex(-1); },
         "Please choose Minor Head Challan", "cmbMinorHead", ui::vbExclamation},
        {"interest not allocated",
         [](Window& f) {
             // Three quarters of 25 and one of 20 make 95, which is 5 short of the interest of
             // 100.
             f.txtInterest.Text("100");
             for (auto* b : {&f.txtQ1Int, &f.txtQ2Int, &f.txtQ3Int}) b->Text("25");
             f.txtQ4Int.Text("20");
         },
         "Total Quarterly totals of Interest does not match with Interet amount", "",
         ui::vbInformation},
        {"others not allocated",
         [](Window& f) {
             // One quarter with 10 against others of 50; the quarters left empty count as nothing.
             f.txtOtherTax.Text("50");
             f.txtQ2Others.Text("10");
         },
         "Total Quarterly totals of Others does not match with Others amount", "",
         ui::vbInformation},
        {"no deposit bank", [](Window& f) { f.CmbBank.ListIndex(-1); }, "Please select a bank",
         "CmbBank", ui::vbCritical},
        {"voucher without BIN", [](Window& f) { f.optTransferVoucher.Value(true); }, "", ""},
        {"voucher with short BIN",
         [](Window& f) {
             // A voucher may go without a BIN number, as the case above shows, but one that is
             // given must have seven digits.
             f.optTransferVoucher.Value(true);
             f.txtBINReceiptNo.Text("12345");
         },
         "BIN Receipt No. must be seven digits,", "", ui::vbInformation},
        {"six months apart", [](Window& f) { f.TxtDateDeposit.Text("31/07/2016"); }, "", ""},
        {"no cheque number", [](Window& f) { f.TxtInstrumentNo.Text("  "); },
         "Please provide Cheque/DD No.", "TxtInstrumentNo", ui::vbCritical},
        {"no drawn-on bank", [](Window& f) { f.CmbDrawnOn.ListIndex(-1); },
         "Please select a Drawn on bank", "CmbDrawnOn", ui::vbCritical},
        {"above the balance",
         [](Window& f) {
             // 400 of 500 is within the balance; 600 of 500 is the first row above it, and 30
             // against nothing left would be refused too.
             addRow(f, "E1", 4, 400, 500);
             addRow(f, "E2", 4, 600, 500);
             addRow(f, "E3", 4, 30, 0);
         },
         "Amount depositing can not be greater than amount yet to be deposited. Please correct "
         "selected record.",
         "", ui::vbCritical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver collects messages over the whole test, so each case remembers how many there
        // were and looks at what was added.
        const std::size_t shown = driver->msgBoxes().size();
        bool passed = false;
        std::string focus;
        // Each case gets a new window, so one case's entries and focus cannot reach the next.
        withWindow([&](Window& f) {
            fillValid(f);
            c.change(f);
            passed = f.CheckForValidation();
            // The focus is read while the window still exists, and there may be no active control.
            focus = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        EXPECT_EQ(passed, std::string(c.message).empty());
        if (std::string(c.message).empty()) {
            EXPECT_EQ(driver->msgBoxes().size(), shown);
            continue;
        }
        // Exactly one message: the checks stop at the first failure and do not go on to report
        // others.
        ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
        const auto& box = driver->msgBoxes().back();
        EXPECT_EQ(box.prompt, c.message);
        if (c.style >= 0) {
            EXPECT_EQ(box.style, c.style);
        }
        if (std::string(c.focus).size()) {
            EXPECT_EQ(focus, c.focus);
        }
    }
}

TEST_F(ChallanEntryTest, AQuarterMismatchOpensTheBreakUpAndAgainClosesIt) {
    withWindow([&](Window& f) {
        fillValid(f);
        // Interest of 100 with no quarters filled in: the mismatch is refused and the quarterly
        // break-up opens.
        f.txtInterest.Text("100");
        EXPECT_FALSE(f.CheckForValidation());
        EXPECT_TRUE(f.frameInterestdetails.Visible());
        // The interest is emptied so that the next run fails on the date and has no quarter
        // mismatch that could change the break-up.
        f.txtInterest.Text("");
        f.TxtDate.Text("");
        EXPECT_FALSE(f.CheckForValidation());  // Invalid Date: the whole box selected
        // Ten characters is the length of dd/mm/yyyy. The selection covers them although the box
        // was just emptied, so a date typed next fills it from the start.
        EXPECT_EQ(f.TxtDate.SelLength(), 10);
        f.TxtDate.Text("15/01/2016");
        f.txtInterest.Text("100");
        EXPECT_FALSE(f.CheckForValidation());
        // The break-up was still open from the first mismatch, and the second one closes it. The
        // check switches the frame over; it does not simply show it.
        EXPECT_FALSE(f.frameInterestdetails.Visible());
    });
}

TEST_F(ChallanEntryTest, AGapOfMoreThanSixMonthsAsksAndNoStops) {
    // Both answers match the same question and are used in this order: No for the first check, Yes
    // for the second.
    driver->answerMsgBox(ui::vbNo, "gap of more than 6 months");
    driver->answerMsgBox(ui::vbYes, "gap of more than 6 months");
    withWindow([&](Window& f) {
        fillValid(f);
        f.TxtDate.Text("31/01/2016");
        // The gap goes by calendar months. 31/01 to 01/08 counts as seven and brings the question,
        // although it is barely over six months in days; 15/01 to 31/07 counts as six and passes
        // unasked in the table of checks above.
        f.TxtDateDeposit.Text("01/08/2016");
        EXPECT_FALSE(f.CheckForValidation());
        // After No the keyboard goes to the cheque date, so it can be corrected.
        EXPECT_EQ(f.ActiveControl()->Name(), "TxtDate");
        EXPECT_TRUE(f.CheckForValidation());
    });
}

TEST_F(ChallanEntryTest, OnlyOkAndCancelEndTheWindow) {
    withWindow([](Window& f) {
        // Closing the window by its frame is ignored; it stays loaded until one of its own buttons
        // ends it.
        f.userClose();
        EXPECT_TRUE(f.Loaded());
        f.CmdCancel.click();
        EXPECT_FALSE(f.Loaded());
    });
    EXPECT_EQ(challans(), "");
}

TEST_F(ChallanEntryTest, TheRejectedRowIsTheFirstAboveItsBalance) {
    withWindow([&](Window& f) {
        fillValid(f);
        f.txtIncomeTax.Text("5000");
        // Rows 2 and 3 both go above their balance. The check stops at row 2, so row 3 must not be
        // painted although it is wrong as well.
        addRow(f, "E1", 4, 400, 500);
        addRow(f, "E2", 4, 600, 500);
        addRow(f, "E3", 4, 900, 500);
        EXPECT_FALSE(f.CheckForValidation());
        // One comparison covers both sides: row 2 has to be red, and rows 1 and 3 must not be.
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(f.fpSpread1.cellFormat(ColDepositing, row).backColor == ui::vbRed, row == 2)
                << row;
        EXPECT_EQ(f.fpSpread1.ActiveRow(), 2);
        EXPECT_EQ(f.fpSpread1.ActiveCol(), ColDepositing);
    });
}

TEST_F(ChallanEntryTest, CashAndVoucherStoreTheChequeNumberZero) {
    withWindow([&](Window& f) {
        fillValid(f);
        f.OptCash.Value(true);
        // Choosing cash empties and hides the cheque number and drops the drawn-on bank, so values
        // of an earlier cheque do not stay behind.
        EXPECT_EQ(f.TxtInstrumentNo.Text(), "");
        EXPECT_FALSE(f.TxtInstrumentNo.Visible());
        EXPECT_EQ(f.CmbDrawnOn.ListIndex(), -1);
        f.cmbMinorHead.ListIndex(-1);  // fails after check 12
        EXPECT_FALSE(f.CheckForValidation());
        // The "0" is written by the checks themselves, and not before the minor head has passed. A
        // run refused there leaves the box empty.
        EXPECT_EQ(f.TxtInstrumentNo.Text(), "");
        f.cmbMinorHead.ListIndex(0);
        EXPECT_TRUE(f.CheckForValidation());
        // CheckForValidation changes the window here as well as judging it: a passing run puts in
        // the "0" that is stored for a payment without a cheque.
        EXPECT_EQ(f.TxtInstrumentNo.Text(), "0");
        f.OptCheque.Value(true);
        // Going back to cheque shows the box again but does not empty it.
        EXPECT_EQ(f.TxtInstrumentNo.Text(), "0");
        EXPECT_TRUE(f.TxtInstrumentNo.Visible());
    });
}

TEST_F(ChallanEntryTest, PaymentOptionsShowTheirControls) {
    withWindow([&](Window& f) {
        // A bank is chosen first so that the voucher option has something to clear: it hides the
        // deposit bank and also takes the choice back to -1.
        f.CmbBank.ListIndex(1);
        f.optTransferVoucher.Value(true);
        EXPECT_FALSE(f.CmbBank.Visible());
        EXPECT_EQ(f.CmbBank.ListIndex(), -1);
        EXPECT_FALSE(f.lblBank.Visible());
        EXPECT_TRUE(f.txtBINReceiptNo.Visible());
        EXPECT_FALSE(f.TxtDate.Visible());
        // The label stays enabled though its date box is hidden. With cash, by contrast, the
        // drawn-on label is disabled.
        EXPECT_TRUE(f.lblDate.Enabled());
        // Each switch must bring back what the option before it hid, so the three are tried one
        // after another in the same window.
        f.OptCash.Value(true);
        EXPECT_TRUE(f.CmbBank.Visible());
        EXPECT_FALSE(f.txtBINReceiptNo.Visible());
        EXPECT_FALSE(f.CmbDrawnOn.Visible());
        EXPECT_FALSE(f.lblDrawnOn.Enabled());
        f.OptCheque.Value(true);
        EXPECT_TRUE(f.CmbDrawnOn.Visible());
        EXPECT_TRUE(f.TxtDate.Visible());
    });
}

TEST_F(ChallanEntryTest, TheBinBoxShowsAtOpeningForGovernmentDeductors) {
    // The letter's case does not matter. K, C and an empty type open without the BIN box; the
    // other letters listed open with it.
    const std::pair<const char*, bool> cases[] = {
        {"K", false}, {"k", false}, {"A", true}, {"a", true}, {"S", true},
        {"D", true},  {"E", true},  {"G", true}, {"H", true}, {"L", true},
        {"N", true},  {"C", false}, {"", false}};
    for (const auto& [type, shown] : cases) {
        // The type is set before the window is made, because the box is decided at opening.
        context().DeductorType = type;
        // The two names come from a structured binding, and copying them into the capture makes
        // them usable in the lambda under language versions that do not allow capturing such names
        // directly.
        withWindow([&, shown = shown, type = type](Window& f) {
            EXPECT_EQ(f.txtBINReceiptNo.Visible(), shown) << type;
            EXPECT_EQ(f.lblBINReceiptNo.Visible(), shown) << type;
            if (shown) {
                // The deductor type settles the opening state only; choosing cash afterwards hides
                // the box for these types as well.
                f.OptCheque.Value(false);
                f.OptCash.Value(true);
                EXPECT_FALSE(f.txtBINReceiptNo.Visible());
            }
        });
    }
}

TEST_F(ChallanEntryTest, GrossFollowsTheSixAmountsAndGroupedDigitsReadWhole) {
    withWindow([&](Window& f) {
        // Indian grouping: this is 150000. A reader that stopped at the first comma would take it
        // as 1.
        f.txtIncomeTax.Text("1,50,000");
        f.txtEducationCess.Text("4,500");
        f.txtInterest.Text("12.5");
        f.txt234E.Text("200");
        // 150000 + 4500 + 12.5 + 200 = 154712.5. Amounts left empty add nothing.
        EXPECT_EQ(f.TxtAmount.Text(), "154712.5");
        // The gross is a calculated figure, so the user cannot type into it; code can still set
        // it, as the table of checks does.
        EXPECT_TRUE(f.TxtAmount.Locked());
    });
}

TEST_F(ChallanEntryTest, OkSavesAfterConfirmationAndTheStoredChallanLoadsBack) {
    driver->answerMsgBox(ui::vbYes, "continue with deposit procedure");
    std::int32_t id = 0;
    // The handler is registered first because ShowModal does not return until the window ends;
    // everything done in the window happens inside it.
    driver->whenModal<Window>(
        "frmChallanAddEdit",
        [&](Window& f) {
            fillValid(f);
            f.cmbChallanNo.ListIndex(0);
            // The second minor head and the second deposit bank are picked, while the drawn-on
            // bank stays the first. A mix-up of the two banks, or a fall back to the first entry,
            // would show when the challan is loaded again.
            f.cmbMinorHead.ListIndex(1);
            f.CmbBank.ListIndex(1);
            // Depositing the full balance is allowed.
            addRow(f, "E1", 4, 1030, 1000 + 30);
            f.CmdOk.click();
            // The window object lives on in the test after Ok has closed it, so the new id can
            // still be read.
            id = f.prpDepositID;
        },
        1);
    Window add;
    add.ShowModal();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(prompts().back(), "Challan Successfully deposited.");
    // The first message box is the question before saving; the last one reports the success.
    EXPECT_EQ(driver->msgBoxes()[0].title, std::string(kApplicationTitle) + " Deposit");
    EXPECT_EQ(details(), "1|E1|4|P|1030|1000|0|30");

    withWindow(
        [&](Window& f) {
            EXPECT_EQ(f.txtIncomeTax.Text(), "1000");
            EXPECT_EQ(f.txtEducationCess.Text(), "30");
            EXPECT_EQ(f.TxtAmount.Text(), "1030");
            EXPECT_EQ(f.TxtDate.Text(), "15/01/2016");
            EXPECT_EQ(f.TxtDateDeposit.Text(), "20/01/2016");
            EXPECT_EQ(f.cmbChallanNo.ListIndex(), 0);
            EXPECT_EQ(f.cmbMinorHead.ListIndex(), 1);
            EXPECT_EQ(f.CmbDrawnOn.Text(), "Main Branch(01)");
            EXPECT_EQ(f.CmbBank.Text(), "Camp Branch(02)");
            EXPECT_TRUE(f.OptCheque.Value());
            EXPECT_EQ(f.TxtInstrumentNo.Text(), "123456");
            EXPECT_EQ(f.txtChallanNo.Text(), "12345");
        },
        "M", id);
}

TEST_F(ChallanEntryTest, StoredVouchersAndCashChallansOpenWithTheirOption) {
    ChallanHeader voucher;
    voucher.depositDateText = "20/01/2016";
    // The flag marks the voucher, and the cheque number "0" is what the window stores for a
    // payment without a cheque.
    voucher.transferVoucher = true;
    voucher.instrumentNo = "0";
    voucher.drawnOnBankId = 0;
    voucher.paidInBankId = 0;
    voucher.binReceiptNo = "1234567";
    SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, voucher, {});
    // The cash challan is a copy with the flag off and a deposit bank added. With no flag and a
    // cheque number of "0", the window opens it as cash.
    ChallanHeader cash = voucher;
    cash.transferVoucher = false;
    cash.paidInBankId = "02";
    SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, cash, {});
    withWindow(
        [&](Window& f) {
            EXPECT_TRUE(f.optTransferVoucher.Value());
            // The deductor type decides last: a company deductor sees no BIN box.
            EXPECT_FALSE(f.txtBINReceiptNo.Visible());
            // The number is loaded even though its box is hidden.
            EXPECT_EQ(f.txtBINReceiptNo.Text(), "1234567");
        },
        "M", 1);
    withWindow(
        [&](Window& f) {
            EXPECT_TRUE(f.OptCash.Value());
            EXPECT_EQ(f.CmbBank.Text(), "Camp Branch(02)");
        },
        "M", 2);
    // An id no longer stored opens empty, as cash.
    withWindow(
        [&](Window& f) {
            EXPECT_TRUE(f.OptCash.Value());
            EXPECT_EQ(f.TxtAmount.Text(), "0");
        },
        "M", 9);
}

TEST_F(ChallanEntryTest, AFailedSaveIsReportedAndTheWindowStaysOpen) {
    // The trigger refuses the insert of the challan's rows, so the save fails inside the database
    // after all the window's checks have passed.
    dbs.tds->ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON " +
                           depositDetailsTable(dbs.assessmentYear) +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    driver->answerMsgBox(ui::vbYes, "continue with deposit procedure");
    withWindow([&](Window& f) {
        fillValid(f);
        addRow(f, "E1", 4, 1030, 1030);
        f.CmdOk.click();
        EXPECT_TRUE(f.Loaded());
        // The id stays 0, so the window does not pass for one that has saved a challan.
        EXPECT_EQ(f.prpDepositID, 0);
    });
    EXPECT_NE(prompts().back().find("could not be saved"), std::string::npos);
    // No challan is left behind either: the header must not remain when its rows were refused.
    EXPECT_EQ(challans(), "");
}

TEST_F(ChallanEntryTest, ABankAddedThroughAddBankIsOfferedInBothListsAtOnce) {
    // This prepares what will be done in the Banks window. The bank is added when cmdAddBank opens
    // that window, which is why the lists still have two entries at first.
    addBankInTheBanksWindow("03", "Fort Branch");
    withWindow([](Window& f) {
        ASSERT_EQ(f.CmbBank.ListCount(), 2);
        EXPECT_EQ(f.CmbBank.List(0), "Main Branch(01)");
        // Both lists get a choice beforehand, so the checks for -1 at the end show that refilling
        // the lists drops it.
        f.CmbBank.ListIndex(1);
        f.CmbDrawnOn.ListIndex(0);
        f.cmdAddBank.click();
        EXPECT_EQ(f.CmbBank.ListCount(), 3);
        EXPECT_EQ(f.CmbDrawnOn.List(2), "Fort Branch(03)");
        EXPECT_EQ(f.CmbBank.ListIndex(), -1);
        EXPECT_EQ(f.CmbDrawnOn.ListIndex(), -1);
    });
}

}  // namespace
}  // namespace tds::challantest
