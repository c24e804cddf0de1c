/*
 * Tests the message-box helpers by letting each call show its real TMessageBoxForm and answering
 * it from a zero-delay timer, which runs inside the call's own modal loop. AnswerWhenShown must be
 * armed just before the call. Its callback copies the caption, text, visible buttons, parent,
 * modality and centre into a SeenBox, then clicks a button, presses Escape or closes the box.
 * Parameterised rows check the result code and the sound for each kind of box and answer. The hook
 * tests install a MessageBoxHook that answers requests without any box being built or any sound
 * played.
 */
#include "engine/base/UtilFuncsMessageBoxes.h"

#include "engine/base/TMessageBoxForm.h"
#include "platform/ui/SystemSound.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using BoxCall = int (*)(QWidget *, const QString &, const QString &);

// How the timer callback ends the box: by clicking a named button, by sending the Escape key, or
// by closing the window.
enum class Answer
{
    Click,
    Escape,
    Close
};

// What the box looked like when it was answered. It is copied before answering because the box no
// longer exists once the call returns.
struct SeenBox
{
    QString strCaption;
    QString strHtml;
    QStringList vButtons; // visible, left to right
    QWidget *pParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint centre;
};

// Collects the top-level widgets that are TMessageBoxForm instances, so a test can tell whether
// any box is alive.
QList<TMessageBoxForm *> LiveBoxes()
{
    QList<TMessageBoxForm *> vBoxes;
    for (QWidget *pWindow : QApplication::topLevelWidgets()) {
        if (auto *pBox = qobject_cast<TMessageBoxForm *>(pWindow))
            vBoxes.append(pBox);
    }
    return vBoxes;
}

// Records the box that the next call shows and answers it, from inside its modal loop.
void AnswerWhenShown(std::optional<SeenBox> &seen, Answer answer, const QString &strButton)
{
    // A zero-delay timer fires only when an event loop runs; the blocking call's modal loop runs
    // it while the box is up. seen is captured by reference, so it must outlive the call.
    QTimer::singleShot(0, [&seen, answer, strButton] {
        // The box is application modal, so it is the active modal widget; a null result means the
        // call showed nothing modal.
        auto *pBox = qobject_cast<TMessageBoxForm *>(QApplication::activeModalWidget());
        if (!pBox) {
            ADD_FAILURE() << "no modal box is shown";
            return;
        }
        std::vector<QPushButton *> vVisible;
        for (QPushButton *pButton : pBox->findChildren<QPushButton *>()) {
            if (pButton->isVisible())
                vVisible.push_back(pButton);
        }
        // Sorting by x makes the recorded order the left-to-right one, whatever order findChildren
        // returns.
        std::sort(vVisible.begin(), vVisible.end(),
            [](const QPushButton *pA, const QPushButton *pB) { return pA->x() < pB->x(); });
        SeenBox box { pBox->windowTitle(), pBox->HTMLStaticText()->text(), {}, pBox->parentWidget(),
            pBox->windowModality(), pBox->geometry().center() };
        for (const QPushButton *pButton : vVisible)
            box.vButtons.append(pButton->text());
        seen = box;

        switch (answer) {
        case Answer::Click: {
            const auto it = std::find_if(vVisible.begin(), vVisible.end(),
                [&](const QPushButton *pButton) { return pButton->text() == strButton; });
            // If no visible button has the requested text, the box is closed instead, so the call
            // still returns and the mismatch shows up in the result.
            if (it != vVisible.end())
                (*it)->click();
            else
                pBox->close();
            break;
        }
        case Answer::Escape: {
            // sendEvent delivers the key press directly to the box; each Escape row in the table
            // expects result 2, the same as a close.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(pBox, &escape);
            break;
        }
        case Answer::Close:
            pBox->close();
            break;
        }
    });
}

// One parameterised row: the helper to call, the caption, how to answer and which button, the
// expected result, the visible buttons and the sound to be played.
struct ResultCase
{
    const char *szName;
    BoxCall call;
    const char *szCaption;
    Answer answer;
    const char *szButton;
    int nResult;
    QStringList vButtons;
    SystemSoundId sound;
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const ResultCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class UtilFuncsMessageBoxesResultTest : public ::testing::TestWithParam<ResultCase>
{ };

TEST_P(UtilFuncsMessageBoxesResultTest, ShowsTheButtonsAndReturnsTheAnswer)
{
    const ResultCase &row = GetParam();
    QWidget owner;
    // A fixed owner geometry allows checking that the box centres over it;
    // QRect(200,150,640,480).center() is (519,389).
    owner.setGeometry(200, 150, 640, 480);
    owner.show();
    // Counts are read before the call, so only the sound this call plays is measured.
    const int nQuestion = SystemSound::PlayedCount(SystemSoundId::Question);
    const int nExclamation = SystemSound::PlayedCount(SystemSoundId::Exclamation);

    std::optional<SeenBox> seen;
    AnswerWhenShown(seen, row.answer, QString::fromLatin1(row.szButton));
    const int nResult = row.call(&owner, QStringLiteral("Keep <b>Track001.wav</b>?\nSure?"),
        QString::fromLatin1(row.szCaption));

    EXPECT_EQ(nResult, row.nResult);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->vButtons, row.vButtons);
    EXPECT_EQ(seen->strCaption, QString::fromLatin1(row.szCaption));
    // The newline must come back as <br>, while the <b> markup passes through unchanged.
    EXPECT_EQ(seen->strHtml, QStringLiteral("Keep <b>Track001.wav</b>?<br>Sure?"));
    EXPECT_EQ(seen->pParent, &owner);
    EXPECT_EQ(seen->modality, Qt::ApplicationModal);
    // A Manhattan tolerance of 2 absorbs rounding between the box's centre and its owner's.
    EXPECT_LE((seen->centre - owner.geometry().center()).manhattanLength(), 2)
        << "centred over its owner";
    // The box has to be gone as soon as the helper returns, not left for later deletion.
    EXPECT_TRUE(LiveBoxes().isEmpty()) << "the box is destroyed when the call returns";

    // Exactly one of the two counters rises by one: Question for confirmations, Exclamation for
    // notifications.
    const bool bQuestion = row.sound == SystemSoundId::Question;
    EXPECT_EQ(SystemSound::PlayedCount(SystemSoundId::Question), nQuestion + (bQuestion ? 1 : 0));
    EXPECT_EQ(
        SystemSound::PlayedCount(SystemSoundId::Exclamation), nExclamation + (bQuestion ? 0 : 1));
}

const QStringList s_vYesNoCancel { QStringLiteral("Yes"), QStringLiteral("No"),
    QStringLiteral("Cancel") };
const QStringList s_vYesNo { QStringLiteral("Yes"), QStringLiteral("No") };
const QStringList s_vOk { QStringLiteral("OK") };
constexpr SystemSoundId s_question = SystemSoundId::Question;
constexpr SystemSoundId s_exclamation = SystemSoundId::Exclamation;

// Yes gives 6, No 7 and OK 1, while Cancel, Escape or closing the window gives 2 for every kind of
// box. The lambda turns each row's szName into the test's name.
INSTANTIATE_TEST_SUITE_P(Answers, UtilFuncsMessageBoxesResultTest,
    ::testing::Values(ResultCase { "YesNoCancel_Yes", UtilFuncs::AskYesNoCancel, "Confirm",
                          Answer::Click, "Yes", 6, s_vYesNoCancel, s_question },
        ResultCase { "YesNoCancel_No", UtilFuncs::AskYesNoCancel, "Confirm", Answer::Click, "No", 7,
            s_vYesNoCancel, s_question },
        ResultCase { "YesNoCancel_Cancel", UtilFuncs::AskYesNoCancel, "Confirm", Answer::Click,
            "Cancel", 2, s_vYesNoCancel, s_question },
        ResultCase { "YesNoCancel_Escape", UtilFuncs::AskYesNoCancel, "Confirm", Answer::Escape, "",
            2, s_vYesNoCancel, s_question },
        ResultCase { "YesNoCancel_Close", UtilFuncs::AskYesNoCancel, "Confirm", Answer::Close, "",
            2, s_vYesNoCancel, s_question },
        ResultCase { "YesNo_Yes", UtilFuncs::AskYesNo, "Confirm", Answer::Click, "Yes", 6, s_vYesNo,
            s_question },
        ResultCase { "YesNo_No", UtilFuncs::AskYesNo, "Confirm", Answer::Click, "No", 7, s_vYesNo,
            s_question },
        ResultCase { "YesNo_Escape", UtilFuncs::AskYesNo, "Confirm", Answer::Escape, "", 2,
            s_vYesNo, s_question },
        ResultCase { "YesNo_Close", UtilFuncs::AskYesNo, "Confirm", Answer::Close, "", 2, s_vYesNo,
            s_question },
        ResultCase { "Notification_Ok", UtilFuncs::ShowNotification, "Notification", Answer::Click,
            "OK", 1, s_vOk, s_exclamation },
        ResultCase { "Notification_Escape", UtilFuncs::ShowNotification, "Notification",
            Answer::Escape, "", 2, s_vOk, s_exclamation },
        ResultCase { "Notification_Close", UtilFuncs::ShowNotification, "Notification",
            Answer::Close, "", 2, s_vOk, s_exclamation }),
    [](const ::testing::TestParamInfo<ResultCase> &row) { return row.param.szName; });

// Without an owner the box is still shown and answered, and the parent it records is null.
TEST(UtilFuncsMessageBoxes, BoxWithoutOwnerIsShownAndAnswered)
{
    std::optional<SeenBox> seen;
    AnswerWhenShown(seen, Answer::Click, QStringLiteral("OK"));
    EXPECT_EQ(UtilFuncs::ShowNotification(
                  nullptr, QStringLiteral("No owner"), QStringLiteral("Notification")),
        1);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->pParent, nullptr);
}

class UtilFuncsMessageBoxesHookTest : public ::testing::Test
{
protected:
    // Clears the hook after each test so that later tests show real boxes again.
    void TearDown() override { UtilFuncs::SetMessageBoxHook({}); }
};

struct HookCase
{
    const char *szName;
    BoxCall call;
    UtilFuncs::MessageBoxKind kind;
    QList<int> vButtons;
};

TEST_F(UtilFuncsMessageBoxesHookTest, HookAnswersEveryBoxWithoutShowingIt)
{
    // The button codes a request lists are the same codes the shown boxes return: 6, 7 and 2 for
    // Yes, No and Cancel, and 1 for OK.
    const HookCase vCases[] = {
        { "AskYesNoCancel", UtilFuncs::AskYesNoCancel, UtilFuncs::MessageBoxKind::Confirm,
            { 6, 7, 2 } },
        { "AskYesNo", UtilFuncs::AskYesNo, UtilFuncs::MessageBoxKind::Confirm, { 6, 7 } },
        { "ShowNotification", UtilFuncs::ShowNotification, UtilFuncs::MessageBoxKind::Notification,
            { 1 } },
    };
    QWidget owner;
    std::vector<UtilFuncs::MessageBoxRequest> vSeen;
    bool bBoxExisted = false;
    // The hook answers 41, 42 and 43 to the first, second and third request, so each result proves
    // it came from this hook and in this order.
    UtilFuncs::SetMessageBoxHook([&](const UtilFuncs::MessageBoxRequest &request) {
        vSeen.push_back(request);
        // A live TMessageBoxForm during the hook would mean a box was built even though the hook
        // answered.
        bBoxExisted = bBoxExisted || !LiveBoxes().isEmpty();
        return 40 + static_cast<int>(vSeen.size());
    });
    const int nQuestion = SystemSound::PlayedCount(SystemSoundId::Question);
    const int nExclamation = SystemSound::PlayedCount(SystemSoundId::Exclamation);

    for (const HookCase &row : vCases) {
        SCOPED_TRACE(row.szName);
        const int nResult = row.call(&owner, QStringLiteral("a\nb"), QStringLiteral("Caption"));
        ASSERT_FALSE(vSeen.empty());
        EXPECT_EQ(nResult, 40 + static_cast<int>(vSeen.size()));
        const UtilFuncs::MessageBoxRequest &request = vSeen.back();
        EXPECT_EQ(request.kind, row.kind);
        EXPECT_EQ(request.strCaption, QStringLiteral("Caption"));
        // Unlike a shown box, the request carries the text as given, with the newline not turned
        // into <br>.
        EXPECT_EQ(request.strHtml, QStringLiteral("a\nb"));
        EXPECT_EQ(request.vButtons, row.vButtons);
        EXPECT_EQ(request.pOwner, &owner);
    }
    EXPECT_EQ(vSeen.size(), std::size(vCases));
    EXPECT_FALSE(bBoxExisted);
    // Answering through the hook plays no sound.
    EXPECT_EQ(SystemSound::PlayedCount(SystemSoundId::Question), nQuestion);
    EXPECT_EQ(SystemSound::PlayedCount(SystemSoundId::Exclamation), nExclamation);
}

TEST_F(UtilFuncsMessageBoxesHookTest, SettingAHookReturnsThePreviousOneAndEmptyShowsBoxesAgain)
{
    // With no hook installed, installing one returns an empty function.
    EXPECT_FALSE(
        UtilFuncs::SetMessageBoxHook([](const UtilFuncs::MessageBoxRequest &) { return 7; }));
    // Installing an empty hook hands back the one just set, which still answers 7 when called
    // directly with a default request.
    const UtilFuncs::MessageBoxHook previous = UtilFuncs::SetMessageBoxHook({});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous({}), 7);

    std::optional<SeenBox> seen;
    // With the hook cleared, AskYesNo shows a real box again, and clicking Yes gives 6.
    AnswerWhenShown(seen, Answer::Click, QStringLiteral("Yes"));
    EXPECT_EQ(UtilFuncs::AskYesNo(nullptr, QStringLiteral("Again?"), QStringLiteral("Confirm")), 6);
    EXPECT_TRUE(seen.has_value());
}

} // namespace
