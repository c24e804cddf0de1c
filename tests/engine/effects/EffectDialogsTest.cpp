/*
 * Checks the effect parameter dialogs: the logarithmic frequency scale their sliders use, how
 * soft-edge lengths turn between sample frames and milliseconds at 44100 frames a second, which
 * value each getter reads, the characters the insert-silence boxes take by typing, pasting or
 * dropping, how cut-off sliders and boxes follow each other, and how each dialog ends. Dialogs are
 * built with a null parent and driven by sending Qt events straight to their widgets.
 */
#include "engine/base/UtilFuncsHelp.h"
#include "engine/effects/FrequencyScale.h"
#include "engine/effects/TBandPassFilterDlg.h"
#include "engine/effects/TChangeVolumeDlg.h"
#include "engine/effects/TExactSpinEdit.h"
#include "engine/effects/TInsertSilenceDlg.h"
#include "engine/effects/TSidePassFilterDlg.h"
#include "engine/effects/TSoftEdgePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(FrequencyScaleTest, LogarithmicSliderPositionsAndFrequencies)
{
    // Positions run 0 to 999 from 10 Hz to 22050 Hz, with about 299 steps per tenfold rise in
    // frequency.
    const std::pair<double, int> positions[] = { { 10.0, 0 }, { 100.0, 299 }, { 1000.0, 598 },
        { 15000.0, 949 }, { 22050.0, 999 } };
    for (const auto &[dFrequency, nPosition] : positions)
        EXPECT_EQ(FrequencyScale::PositionOf(dFrequency), nPosition) << dFrequency;
    EXPECT_DOUBLE_EQ(FrequencyScale::FrequencyAt(0), 10.0);
    // The checked points fit a geometric scale: at 500, halfway, the frequency is 10 times the
    // square root of 2205.007, about 469.575, and the top end lands slightly above 22050.
    EXPECT_NEAR(FrequencyScale::FrequencyAt(500), 469.575, 0.001);
    EXPECT_NEAR(FrequencyScale::FrequencyAt(1000), 22050.07, 0.01);
}

TEST(EffectDialogsTest, SoftEdgeBoxesFollowTheirOwnLengths)
{
    // Arguments after the parent are start level, end level, and the soft start and end lengths in
    // frames; a nonzero length checks its box.
    const TChangeVolumeDlg startOnly(nullptr, 100, 0, 220, 0);
    const TSoftEdgePanel &start = *startOnly.SoftEdges();
    EXPECT_TRUE(start.ckbSoftStart()->isChecked());
    EXPECT_TRUE(start.spinSoftStart()->isEnabled());
    // 220 frames are 220 / 44100 × 1000 ≈ 4.99 ms, shown rounded to one decimal as 5.0ms.
    EXPECT_DOUBLE_EQ(start.spinSoftStart()->Value(), 220 * (1.0 / 44100.0) * 1000.0);
    EXPECT_EQ(start.spinSoftStart()->text(), QStringLiteral("5.0ms"));
    EXPECT_FALSE(start.ckbSoftEnd()->isChecked());
    EXPECT_FALSE(start.spinSoftEnd()->isEnabled());
    EXPECT_EQ(start.spinSoftEnd()->Value(), 0.0);
    EXPECT_EQ(startOnly.GetSoftStartSamples(), 220) << "not rounded through the shown decimal";
    EXPECT_EQ(startOnly.GetSoftEndSamples(), 0);

    const TChangeVolumeDlg endOnly(nullptr, 100, 0, 0, 220);
    EXPECT_FALSE(endOnly.SoftEdges()->ckbSoftStart()->isChecked());
    EXPECT_TRUE(endOnly.SoftEdges()->ckbSoftEnd()->isChecked());
    EXPECT_EQ(endOnly.GetSoftStartSamples(), 0);
    EXPECT_EQ(endOnly.GetSoftEndSamples(), 220);
}

TEST(EffectDialogsTest, SoftLengthsTheUserSetsBecomeFrames)
{
    TSidePassFilterDlg dialog(nullptr, 1000, false, 0, 0);
    TSoftEdgePanel &edges = *dialog.SoftEdges();
    // Checking the box enables its length field; unchecking disables the field and makes the
    // getter answer 0 whatever the field held.
    edges.ckbSoftStart()->setChecked(true);
    EXPECT_TRUE(edges.spinSoftStart()->isEnabled());
    edges.spinSoftStart()->setValue(5.0); // as typed
    EXPECT_EQ(dialog.GetSoftStartSamples(), 220) << "5 x 44,100 x 0.001 = 220.5, truncated";
    edges.ckbSoftEnd()->setChecked(true);
    edges.spinSoftEnd()->setValue(100.0);
    // 100 ms × 44100 × 0.001 gives exactly 4410 frames.
    EXPECT_EQ(dialog.GetSoftEndSamples(), 4410);
    edges.ckbSoftEnd()->setChecked(false);
    EXPECT_FALSE(edges.spinSoftEnd()->isEnabled());
    EXPECT_EQ(dialog.GetSoftEndSamples(), 0);
}

TEST(EffectDialogsTest, VolumeAndSilenceGettersReadWhatTheBoxesHold)
{
    TChangeVolumeDlg volume(nullptr, 0, 200, 0, 0);
    EXPECT_EQ(volume.windowTitle(), QStringLiteral("Change Levels"));
    EXPECT_EQ(UtilFuncs::HelpContextOf(&volume), 750);
    EXPECT_EQ(volume.GetStartLevel(), 0);
    EXPECT_EQ(volume.GetEndLevel(), 200);
    EXPECT_EQ(volume.spinEndLevel()->text(), QStringLiteral("200%"));
    volume.spinStartLevel()->setValue(73);
    EXPECT_EQ(volume.GetStartLevel(), 73);

    // Insert silence takes hours, minutes and seconds after the parent.
    const TInsertSilenceDlg silence(nullptr, 0, 1, 1.5);
    EXPECT_EQ(silence.windowTitle(), QStringLiteral("Insert Silence"));
    EXPECT_EQ(UtilFuncs::HelpContextOf(&silence), 800);
    EXPECT_EQ(silence.GetHours(), 0);
    EXPECT_EQ(silence.GetMinutes(), 1);
    EXPECT_EQ(silence.GetSeconds(), 1.5);
    // The getter keeps the value it was given rather than the box's rounded text, so the equality
    // here is exact.
    const double dSeconds = 44101 / 44100.0;
    const TInsertSilenceDlg exact(nullptr, 0, 0, dSeconds);
    EXPECT_EQ(exact.GetSeconds(), dSeconds) << "more decimals than the box shows";
}

// Types into the box as a user does, replacing or extending what it shows.
void Type(TExactSpinEdit &spin, const QString &strKeys, bool bReplace)
{
    // Selecting all lets the first key replace the whole text; otherwise End puts the cursor after
    // the text so the keys extend it.
    if (bReplace)
        spin.selectAll();
    else {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(&spin, &end);
    }
    for (const QChar character : strKeys) {
        // A backspace is sent as its key with no text, as a real key press carries none; other
        // characters go as the key of their code, with themselves as text.
        const int nKey = character == QLatin1Char('\b') ? static_cast<int>(Qt::Key_Backspace)
                                                        : static_cast<int>(character.unicode());
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier,
            character == QLatin1Char('\b') ? QString() : QString(character));
        QApplication::sendEvent(&spin, &press);
    }
}

TEST(EffectDialogsTest, SilenceBoxesTakeAtMostTheirCharacters)
{
    struct Row
    {
        const char *pszBox;
        QString strKeys;
        bool bReplace;
        QString strShown;
        double dValue;
    };
    // Each typed text would be a value the box takes, were it not too long.
    const std::vector<Row> vRows = {
        { "spinHours", QStringLiteral("07"), true, QStringLiteral("0"), 0.0 },
        { "spinMinutes", QStringLiteral("007"), true, QStringLiteral("00"), 0.0 },
        { "spinSeconds", QStringLiteral("0.5"), true, QStringLiteral("0."), 0.0 },
        { "spinSeconds", QStringLiteral("12"), true, QStringLiteral("12"), 12.0 },
        // What the program shows is longer than the user may type: it stays, it cannot grow,
        // and it can be shortened.
        { "spinSeconds", QStringLiteral("0"), false, QStringLiteral("1.500"), 1.5 },
        { "spinSeconds", QStringLiteral("\b"), false, QStringLiteral("1.50"), 1.5 },
    };
    // Each row gets a fresh dialog at 0 h, 1 min, 1.5 s, so rows do not see each other's typing;
    // the rows show that the hours box takes one character and the minutes and seconds boxes two
    // each, so 0.5 stops at 0. with value 0.
    for (const Row &row : vRows) {
        TInsertSilenceDlg dialog(nullptr, 0, 1, 1.5);
        auto *pSpin = dialog.findChild<TExactSpinEdit *>(QString::fromLatin1(row.pszBox));
        ASSERT_NE(pSpin, nullptr) << row.pszBox;
        Type(*pSpin, row.strKeys, row.bReplace);
        EXPECT_EQ(pSpin->text(), row.strShown) << row.pszBox << " " << row.strKeys.toStdString();
        EXPECT_EQ(pSpin->Value(), row.dValue) << row.pszBox << " " << row.strKeys.toStdString();
    }
}

// The ways other than typed characters by which text may get into a box, each putting the
// text after what the box shows.
struct PutWay
{
    const char *pszName;
    std::function<void(TExactSpinEdit &, const QString &)> put;
    // False for a way that puts nothing into the box, which then keeps its 0 and value 0.
    bool bTakesText = true;
};

QLineEdit &EditAtEnd(TExactSpinEdit &spin)
{
    auto *pEdit = spin.findChild<QLineEdit *>();
    pEdit->end(false);
    return *pEdit;
}

// Pastes with the keyboard shortcut after placing the text on the system clipboard, so the box's
// length limit meets a real paste.
void PasteByKey(TExactSpinEdit &spin, const QString &strText)
{
    EditAtEnd(spin);
    QGuiApplication::clipboard()->setText(strText);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(&spin, &paste);
}

void PasteFromContextMenu(TExactSpinEdit &spin, const QString &strText)
{
    EditAtEnd(spin);
    QGuiApplication::clipboard()->setText(strText);
    bool bPasted = false;
    // The context menu runs its own event loop inside sendEvent, so this zero-delay timer fires
    // while the menu is open: it triggers the enabled Paste entry, whose text begins with the
    // &-marked mnemonic, and closes the menu so that sendEvent returns.
    QTimer::singleShot(0, [&bPasted] {
        auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        for (QAction *pAction : pMenu->actions())
            if (pAction->text().startsWith(QStringLiteral("&Paste")) && pAction->isEnabled()) {
                pAction->trigger();
                bPasted = true;
            }
        pMenu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), spin.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&spin, &menu);
    // Without this check a box that simply got nothing would pass the rows that expect the text to
    // stay unchanged.
    EXPECT_TRUE(bPasted) << "no Paste in the box's menu";
}

void PasteByMiddleClick(TExactSpinEdit &spin, const QString &strText)
{
    QLineEdit &edit = EditAtEnd(spin);
    // A middle click pastes from the selection clipboard, not the main one; the release lands at
    // the edit's right edge, past the text.
    QGuiApplication::clipboard()->setText(strText, QClipboard::Selection);
    const QPointF point(edit.width() - 1, edit.height() / 2);
    QMouseEvent release(QEvent::MouseButtonRelease, point, edit.mapToGlobal(point),
        Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &release);
}

void Drop(TExactSpinEdit &spin, const QString &strText)
{
    QLineEdit &edit = EditAtEnd(spin);
    QMimeData data;
    data.setText(strText);
    const QPoint point(edit.width() - 1, edit.height() / 2);
    // A drop reaches only the widget that took the drag as it entered.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
}

// A spin box turns drops off for its line edit; were they let in, the limit holds for them too.
void DropWithDropsOn(TExactSpinEdit &spin, const QString &strText)
{
    EditAtEnd(spin).setAcceptDrops(true);
    Drop(spin, strText);
}

TEST(EffectDialogsTest, SilenceBoxesTakeAtMostTheirCharactersFromEveryWayIn)
{
    std::vector<PutWay> vWays = { { "Ctrl+V", PasteByKey },
        { "context menu Paste", PasteFromContextMenu }, { "drop", Drop, false },
        { "drop with drops on", DropWithDropsOn } };
    // Only where the platform has a selection does a middle click paste at all.
    if (QGuiApplication::clipboard()->supportsSelection())
        vWays.push_back({ "middle click", PasteByMiddleClick });
    struct Row
    {
        const char *pszBox;
        QString strText;
        QString strShown;
        double dValue;
    };
    // Each text would give a value the box takes, were it not too long.
    const Row rows[] = {
        { "spinHours", QStringLiteral("5"), QStringLiteral("0"), 0.0 },
        { "spinMinutes", QStringLiteral("05"), QStringLiteral("0"), 0.0 },
        { "spinMinutes", QStringLiteral("5"), QStringLiteral("05"), 5.0 },
    };
    // Each way puts text after the box's 0 in a fresh dialog: 5 after 0 makes 05, too long for
    // hours, and 05 after 0 makes 005, too long for minutes, so both leave 0, while 5 in minutes
    // gives 05 and value 5.
    for (const PutWay &way : vWays)
        for (const Row &row : rows) {
            TInsertSilenceDlg dialog(nullptr, 0, 0, 1.5);
            auto *pSpin = dialog.findChild<TExactSpinEdit *>(QString::fromLatin1(row.pszBox));
            ASSERT_NE(pSpin, nullptr) << row.pszBox;
            way.put(*pSpin, row.strText);
            EXPECT_EQ(pSpin->text(), way.bTakesText ? row.strShown : QStringLiteral("0"))
                << way.pszName << " " << row.pszBox << " " << row.strText.toStdString();
            EXPECT_EQ(pSpin->Value(), way.bTakesText ? row.dValue : 0.0)
                << way.pszName << " " << row.pszBox << " " << row.strText.toStdString();
        }
    // Both clipboards are cleared so the test's text does not stay behind for later tests.
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

TEST(EffectDialogsTest, SidePassFilterCaptionsLimitsAndCoupling)
{
    struct Row
    {
        double dCutOff;
        bool bHighPass;
        const char *pszCaption;
        int nHelp;
        int nShown;
        int nPosition;
    };
    // Cut-offs outside 10 to 22050 Hz are drawn to the nearer end, 5 Hz to 10 and 30000 to 22050,
    // and the caption and help number follow the high-pass flag.
    const Row rows[] = {
        { 5.0, true, "High Pass Filter", 875, 10, 0 },
        { 30000.0, false, "Low Pass Filter", 850, 22050, 999 },
        { 22050.0, false, "Low Pass Filter", 850, 22050, 999 },
        { 1000.0, true, "High Pass Filter", 875, 1000, 598 },
    };
    for (const Row &row : rows) {
        const TSidePassFilterDlg dialog(nullptr, row.dCutOff, row.bHighPass, 0, 0);
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(row.pszCaption));
        EXPECT_EQ(UtilFuncs::HelpContextOf(&dialog), row.nHelp);
        EXPECT_EQ(dialog.GetCutOffFreq(), row.nShown) << row.dCutOff;
        EXPECT_EQ(dialog.sliderCutOffFreq()->value(), row.nPosition) << row.dCutOff;
    }

    TSidePassFilterDlg dialog(nullptr, 15000, false, 0, 0);
    dialog.sliderCutOffFreq()->setValue(500);
    // Position 500 is about 469.575 Hz, which the box displays rounded to 470.
    EXPECT_EQ(dialog.spinCutOffFreq()->text(), QStringLiteral("470 Hz"));
    EXPECT_EQ(dialog.GetCutOffFreq(), 469) << "the slider's exact value, truncated";
    EXPECT_EQ(dialog.sliderCutOffFreq()->value(), 500) << "no echo back to the slider";
    dialog.spinCutOffFreq()->setValue(100); // as typed
    // A typed 100 Hz moves the slider to PositionOf(100), which is 299.
    EXPECT_EQ(dialog.sliderCutOffFreq()->value(), 299);
    dialog.sliderCutOffFreq()->setValue(1000);
    // Position 1000 is about 22050.07 Hz, which the getter gives as 22050.
    EXPECT_EQ(dialog.GetCutOffFreq(), 22050);
}

TEST(EffectDialogsTest, BandEdgesNeverCross)
{
    // The arguments after the parent are the pass flag, low edge, high edge and soft lengths; a
    // low edge of 5000 above a high edge of 1000 is brought down, so both read 1000.
    const TBandPassFilterDlg crossed(nullptr, true, 5000, 1000, 0, 0);
    EXPECT_EQ(crossed.windowTitle(), QStringLiteral("Band Pass Filter"));
    EXPECT_EQ(UtilFuncs::HelpContextOf(&crossed), 887);
    EXPECT_EQ(crossed.GetLowFreq(), 1000);
    EXPECT_EQ(crossed.GetHighFreq(), 1000);

    TBandPassFilterDlg dialog(nullptr, false, 10, 22050, 0, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Band Reject Filter"));
    EXPECT_EQ(UtilFuncs::HelpContextOf(&dialog), 899);
    EXPECT_EQ(dialog.sliderLowFreq()->value(), 0);
    EXPECT_EQ(dialog.sliderHighFreq()->value(), 999);

    dialog.sliderHighFreq()->setValue(500);
    dialog.sliderLowFreq()->setValue(700); // dragged past the high edge
    // Moving one edge past the other drags the other with it, on the sliders and in the boxes
    // alike, so the band is at worst a single frequency.
    EXPECT_EQ(dialog.sliderHighFreq()->value(), 700);
    EXPECT_EQ(dialog.GetHighFreq(), dialog.GetLowFreq());
    // The slider-set frequency is FrequencyAt(700) truncated to whole hertz.
    EXPECT_EQ(dialog.GetLowFreq(), static_cast<int>(FrequencyScale::FrequencyAt(700)));

    dialog.spinHighFreq()->setValue(200); // typed below the low edge
    EXPECT_EQ(dialog.GetLowFreq(), 200);
    EXPECT_EQ(dialog.sliderLowFreq()->value(), dialog.sliderHighFreq()->value());
    EXPECT_EQ(dialog.sliderHighFreq()->value(), FrequencyScale::PositionOf(200));

    dialog.spinLowFreq()->setValue(3000); // typed above the high edge
    EXPECT_EQ(dialog.GetHighFreq(), 3000);
    dialog.sliderHighFreq()->setValue(100); // dragged below the low edge
    EXPECT_EQ(dialog.sliderLowFreq()->value(), 100);
    EXPECT_EQ(dialog.GetLowFreq(), dialog.GetHighFreq());
}

// Every dialog ends with 1 by OK and with 2 by Cancel, Esc or the window's close.
TEST(EffectDialogsTest, OkGivesOneAndEveryOtherEndGivesTwo)
{
    // Each maker builds one of the four dialogs, and each end closes it one way, OK first, so nEnd
    // 0 is the OK case.
    const std::function<std::unique_ptr<TEffectParamsDlg>()> makers[] = {
        [] { return std::make_unique<TChangeVolumeDlg>(nullptr, 100, 100, 0, 0); },
        [] { return std::make_unique<TInsertSilenceDlg>(nullptr, 0, 0, 0.0); },
        [] { return std::make_unique<TSidePassFilterDlg>(nullptr, 100, true, 0, 0); },
        [] { return std::make_unique<TBandPassFilterDlg>(nullptr, true, 10, 100, 0, 0); },
    };
    const std::function<void(TEffectParamsDlg &)> ends[] = {
        [](TEffectParamsDlg &dialog) { dialog.OK()->click(); },
        [](TEffectParamsDlg &dialog) { dialog.Cancel()->click(); },
        [](TEffectParamsDlg &dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
        },
        [](TEffectParamsDlg &dialog) { dialog.close(); },
    };
    for (const auto &make : makers) {
        int nEnd = 0;
        for (const auto &end : ends) {
            const std::unique_ptr<TEffectParamsDlg> pDialog = make();
            // OK is each dialog's default button, so Enter would press it.
            EXPECT_TRUE(pDialog->OK()->isDefault());
            // open shows the dialog without blocking in a nested loop, so the end can be applied
            // right after and the result read once the dialog is hidden.
            pDialog->open();
            end(*pDialog);
            EXPECT_FALSE(pDialog->isVisible());
            EXPECT_EQ(pDialog->result(), nEnd == 0 ? 1 : 2)
                << pDialog->objectName().toStdString() << " end " << nEnd;
            ++nEnd;
        }
    }
}

} // namespace
