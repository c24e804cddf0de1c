/*
 * Checks TConfirmDlg's three-button box: its caption, button labels, Yes as the default button and
 * the message in its HTML label. One parameterised case per button then checks that clicking it on
 * an open box hides the box and leaves that button's result code.
 */
#include "engine/base/TConfirmDlg.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <ostream>

namespace {

TEST(TConfirmDlg, ShowsYesNoCancelWithCaptionAndYesAsDefault)
{
    TConfirmDlg dlg(nullptr, QStringLiteral("Overwrite?"), QStringLiteral("Confirm"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(dlg.btnYes()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dlg.btnNo()->text(), QStringLiteral("No"));
    EXPECT_EQ(dlg.btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dlg.btnYes()->isDefault());
    EXPECT_FALSE(dlg.btnNo()->isDefault());
    EXPECT_EQ(dlg.HTMLStaticText()->text(), QStringLiteral("Overwrite?"));
}

// Names a button by a pointer to the dialog's accessor, so one test body can click each button of
// a fresh dialog.
struct ButtonCase
{
    const char *szName;
    QPushButton *(TConfirmDlg::*button)() const;
    int nResult;
};

void PrintTo(const ButtonCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class TConfirmDlgButtonTest : public ::testing::TestWithParam<ButtonCase>
{ };

TEST_P(TConfirmDlgButtonTest, ButtonClosesTheBoxWithItsResult)
{
    TConfirmDlg dlg(nullptr, QStringLiteral("Save?"), QStringLiteral("Confirm"));
    // open() shows the box without a local event loop, so the test can click a button itself,
    // where exec() would block.
    dlg.open();
    ASSERT_TRUE(dlg.isVisible());
    (dlg.*GetParam().button)()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), GetParam().nResult);
}

// Yes, No and Cancel end the box with 6, 7 and 2; the last argument names each instance after its
// button.
INSTANTIATE_TEST_SUITE_P(Buttons, TConfirmDlgButtonTest,
    ::testing::Values(ButtonCase { "Yes", &TConfirmDlg::btnYes, 6 },
        ButtonCase { "No", &TConfirmDlg::btnNo, 7 },
        ButtonCase { "Cancel", &TConfirmDlg::btnCancel, 2 }),
    [](const ::testing::TestParamInfo<ButtonCase> &row) { return row.param.szName; });

} // namespace
