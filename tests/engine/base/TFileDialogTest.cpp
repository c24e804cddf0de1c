/*
 * Checks two parts of TFileDialog that need no window: turning a pipe-separated filter string into
 * Qt name filters, and a replaceable hook that Execute calls instead of showing a dialog.
 */
#include "engine/base/TFileDialog.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(TFileDialog, FiltersBecomeQtNameFilters)
{
    // Each label|patterns pair becomes the label followed by its patterns in parentheses, with
    // semicolons turned into single spaces; the label's own double spaces stay. A string with no
    // pipe passes through unchanged.
    EXPECT_EQ(TFileDialog::NameFilters(QStringLiteral(
                  "Sound Files (*.wav  *.mp3  *.ogg)|*.wav;*.mp3;*.ogg|Wav Files (*.wav)|*.wav|"
                  "All Files (*.*)|*.*")),
        (QStringList { "Sound Files (*.wav  *.mp3  *.ogg) (*.wav *.mp3 *.ogg)",
            "Wav Files (*.wav) (*.wav)", "All Files (*.*) (*.*)" }));
    EXPECT_EQ(TFileDialog::NameFilters(QStringLiteral("*.wav")), QStringList { "*.wav" });
}

TEST(TFileDialog, HookAnswersInsteadOfTheDialog)
{
    int nCalls = 0;
    // SetHook returns the hook it replaces, and the test puts it back at the end so later tests
    // see the earlier hook.
    const TFileDialog::Hook previous =
        TFileDialog::SetHook([&](const TFileDialog::Request &request) {
            ++nCalls;
            return request.kind == TFileDialog::Kind::Save ? std::optional<QString>("/x/y.wav")
                                                           : std::nullopt;
        });
    TFileDialog::Request request;
    request.kind = TFileDialog::Kind::Save;
    EXPECT_EQ(TFileDialog::Execute(request), std::optional<QString>("/x/y.wav"));
    request.kind = TFileDialog::Kind::Open;
    EXPECT_EQ(TFileDialog::Execute(request), std::nullopt);
    // Both requests reached the hook, whatever their kind.
    EXPECT_EQ(nCalls, 2);
    TFileDialog::SetHook(previous);
}

} // namespace
