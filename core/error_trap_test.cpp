/*
 * Checks the trapped-error messages at three levels: the text alone, the box that showTrappedError
 * opens, and the repeated boxes of retryStatement. The box tests install a message recorder first
 * and then read prompt, style and title from it. A last test covers resetting the shared context.
 */
#include "core/error_trap.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/message_recorder_test.h"

namespace tds {
namespace {

TEST(ErrorTrap, MessageTextForEachKindOfSite) {
    const vb::VbError error(13, "Type mismatch");
    struct Case {
        TrapSite site;
        int line;
        const char* expected;
    };
    // Fields a case leaves out keep the TrapSite defaults, so the first case shows the plain
    // convention and the others change one part or two. The description-only pair differs in
    // lineWord: empty drops the 7, " at line " appends the 12.
    const Case cases[] = {
        {{.procedure = "NZ", .module = "SubMainTDS"},
         2,
         "Error 13 (Type mismatch) in procedure NZ of Module SubMainTDS at Line 2"},
        {{.procedure = "CheckNegative", .module = "Sub27A", .lineWord = " At "},
         10,
         "Error 13 (Type mismatch) in procedure CheckNegative of Module Sub27A At 10"},
        {{.procedure = "Form_Load", .module = "FrmBankBrowse", .isForm = true},
         5,
         "Error 13 (Type mismatch) in procedure Form_Load of Form FrmBankBrowse at Line 5"},
        {{.procedure = "Quiet", .module = "SubFunc", .lineWord = ""},
         7,
         "Error 13 (Type mismatch) in procedure Quiet of Module SubFunc"},
        {{.procedure = "P", .module = "M", .lineWord = "", .descriptionOnly = true},
         7,
         "Type mismatch"},
        {{.procedure = "P", .module = "M", .lineWord = " at line ", .descriptionOnly = true},
         12,
         "Type mismatch at line 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(trappedErrorText(error, c.site, c.line), c.expected);
}

TEST(ErrorTrap, ShowsOneOkMessageUnderTheComponentTitle) {
    auto ui = testing_support::recordMessages();
    showTrappedError(vb::VbError(11, "Division by zero"), {.procedure = "P", .module = "M"}, 3);
    // ASSERT rather than EXPECT, because the lines below index the first box and must not run
    // without one.
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    EXPECT_EQ(ui->msgBoxes()[0].prompt,
              "Error 11 (Division by zero) in procedure P of Module M at Line 3");
    EXPECT_EQ(ui->msgBoxes()[0].style, ui::vbOKOnly);
    // The site asks for no title, so showTrappedError passes an empty one and the default title is
    // what appears.
    EXPECT_EQ(ui->msgBoxes()[0].title, "Tolvana - Kestrum20162017");
}

TEST(ErrorTrap, SomeSitesUseTheCriticalIconAndTheApplicationTitle) {
    auto ui = testing_support::recordMessages();
    // Procedure and module can be left out because a description-only text never reads them.
    showTrappedError(
        vb::VbError(53, "File not found"),
        {.lineWord = " at ", .descriptionOnly = true, .critical = true, .applicationTitle = true},
        9);
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    EXPECT_EQ(ui->msgBoxes()[0].prompt, "File not found at 9");
    EXPECT_EQ(ui->msgBoxes()[0].style, ui::vbOKOnly + ui::vbCritical);
    EXPECT_EQ(ui->msgBoxes()[0].title, "Qelvar Tolvana - TDS 201520116");
}

TEST(ErrorTrap, RetryRunsTheStatementAtMostThreeTimes) {
    auto ui = testing_support::recordMessages();
    const TrapSite site{.procedure = "FilterAmount", .module = "Module2"};

    int runs = 0;
    EXPECT_FALSE(retryStatement(
        [&] {
            // Counts before throwing, so failed attempts are included in runs.
            ++runs;
            throw vb::VbError(6, "Overflow");
        },
        site, 4));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(ui->msgBoxes().size(), 3u);

    runs = 0;
    // A new recorder starts with no boxes; the three from the first half would otherwise spoil the
    // count below.
    ui = testing_support::recordMessages();
    EXPECT_TRUE(retryStatement(
        [&] {
            // Throws on the first run only. The second returns normally, which ends the loop with
            // true after two runs and a single box.
            if (++runs < 2) throw vb::VbError(6, "Overflow");
        },
        site, 4));
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    EXPECT_EQ(ui->msgBoxes()[0].prompt,
              "Error 6 (Overflow) in procedure FilterAmount of Module Module2 at Line 4");
}

TEST(Context, ResetGivesFreshValues) {
    context().AssessmentYear = "20162017";
    // T30Column has a default that is not empty, so the test can tell a reset to the initial
    // values from mere clearing.
    context().T30Column = "DT31";
    context().ProjectionCancelled = true;
    resetContext();
    EXPECT_EQ(context().AssessmentYear, "");
    EXPECT_EQ(context().T30Column, "DT30");
    EXPECT_FALSE(context().ProjectionCancelled);
    // Two calls must give the same object, or values set through one call would be lost to the
    // next.
    EXPECT_EQ(&context(), &context());
}

}  // namespace
}  // namespace tds
