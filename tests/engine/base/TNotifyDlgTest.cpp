/*
 * Checks that a TNotifyDlg shows the given title, labels its buttons OK and Cancel with OK as the
 * default, hides with result 1 once OK is clicked, and ends with result 2 when Cancel is clicked.
 */
#include "engine/base/TNotifyDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(TNotifyDlg, OkIsTheDefaultWith1AndCancelGives2)
{
    TNotifyDlg ok(nullptr, QStringLiteral("Done."), QStringLiteral("Notification"));
    EXPECT_EQ(ok.windowTitle(), QStringLiteral("Notification"));
    EXPECT_EQ(ok.btnOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok.btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(ok.btnOK()->isDefault());
    ok.open();
    ok.btnOK()->click();
    EXPECT_FALSE(ok.isVisible());
    EXPECT_EQ(ok.result(), 1);

    TNotifyDlg cancelled(nullptr, QStringLiteral("Done."), QStringLiteral("Notification"));
    cancelled.open();
    cancelled.btnCancel()->click();
    EXPECT_EQ(cancelled.result(), 2);
}

} // namespace
