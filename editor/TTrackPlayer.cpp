/*
 * A small dialog that plays one sound file through a ZWaver over a Player. The constructor builds
 * the controls, connects the ZWaver's mode, position, volume and error signals, restores the kept
 * volume and starts playing a non-empty path from frame 0. From then on the ZWaver drives the
 * window: mode reports enable the actions, position reports move the position slider and volume
 * reports move the volume slider. An event filter on the position slider pauses running playback
 * on a left press, seeks on release and then calls Pause again. The volume slider's value is read
 * from settings at construction and written back on destruction.
 */
#include "editor/TTrackPlayer.h"

#include "editor/TrackEditView.h"
#include "editor/ZWaver.h"
#include "engine/base/FormFace.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsHelp.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/audio/Player.h"
#include "platform/settings/ComponentStateStore.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int s_nHelpContext = 700;
// Milliseconds handed to the ZWaver's SetUpdateInterval.
constexpr int s_nPollMs = 200;
// The position slider's range. ZWaverPosition and slidePositionMouseUp scale with the literals
// 1000 and 0.001, which match this value.
constexpr int s_nPositionSteps = 1000;
const QString s_strSettings = QStringLiteral("TrackPlayerSettings");
const QString s_strVolumePosition = QStringLiteral("slideVolume.Position");

// The action is owned by pOwner and added to it. Its caption doubles as the tooltip, and with
// WindowShortcut its keys work whenever this window is active.
QAction *NewAction(QWidget *pOwner, const QString &strName, const QString &strCaption,
    const QList<QKeySequence> &vShortCuts, QStyle::StandardPixmap icon)
{
    auto *pAction = new QAction(pOwner->style()->standardIcon(icon), strCaption, pOwner);
    pAction->setObjectName(strName);
    pAction->setToolTip(strCaption);
    pAction->setShortcuts(vShortCuts);
    pAction->setShortcutContext(Qt::WindowShortcut);
    pOwner->addAction(pAction);
    return pAction;
}

} // namespace

// Delegates to the Player overload, using WaveOutPlayer() as the output.
TTrackPlayer::TTrackPlayer(QWidget *pOwner, const QString &strPath)
    : TTrackPlayer(pOwner, strPath, WaveOutPlayer())
{ }

TTrackPlayer::TTrackPlayer(QWidget *pOwner, const QString &strPath, Player &player)
    : QDialog(pOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_strFileName(strPath)
{
    // The ZWaver is a child of the dialog, so it is destroyed with the window.
    m_pZWaver = new ZWaver(player, this);
    m_pZWaver->setObjectName(QStringLiteral("ZWaver"));
    m_pZWaver->SetUpdateInterval(s_nPollMs);
    CreateControls();
    connect(m_pZWaver, &ZWaver::OnMode, this, &TTrackPlayer::ZWaverMode);
    connect(m_pZWaver, &ZWaver::OnPosition, this, &TTrackPlayer::ZWaverPosition);
    connect(m_pZWaver, &ZWaver::OnVolume, this, &TTrackPlayer::ZWaverVolume);
    connect(m_pZWaver, &ZWaver::OnError, this,
        [this](ZWaver *, quint32 dwError, const QString &strErrorMsg) {
            ZWaverError(dwError, strErrorMsg);
        });
    // RestoreSettings uses both the slider and the ZWaver, so it must come after both are created.
    RestoreSettings();

    m_bWasPlaying = false;
    if (!m_strFileName.isEmpty()) {
        m_pZWaver->SetWaveFile(m_strFileName);
        m_pZWaver->Play(0, -1);
    }
}

TTrackPlayer::~TTrackPlayer()
{
    // The player closes its device as it is destroyed; the window hears nothing of that.
    disconnect(m_pZWaver, nullptr, this, nullptr);
    // Runs after the disconnect, so only the slider's own value is written.
    SaveSettings();
}

void TTrackPlayer::CreateControls()
{
    setObjectName(QStringLiteral("TrackPlayer"));
    setWindowTitle(QStringLiteral("Track Player"));
    UtilFuncs::SetHelpContext(this, s_nHelpContext);
    FormFace::ApplyFormFace(this);

    // Enter on either key plays. The same keys with Ctrl stop.
    m_pActPlay = NewAction(this, QStringLiteral("actPlay"), QStringLiteral("Play"),
        { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }, QStyle::SP_MediaPlay);
    m_pActPause = NewAction(this, QStringLiteral("actPause"), QStringLiteral("Pause"),
        { QKeySequence(Qt::Key_Space) }, QStyle::SP_MediaPause);
    // The check mark is set from the ZWaver's mode in UpdateActions and actPauseExecute.
    m_pActPause->setCheckable(true);
    m_pActStop = NewAction(this, QStringLiteral("actStop"), QStringLiteral("Stop"),
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) },
        QStyle::SP_MediaStop);
    connect(m_pActPlay, &QAction::triggered, this, &TTrackPlayer::actPlayExecute);
    connect(m_pActPause, &QAction::triggered, this, &TTrackPlayer::actPauseExecute);
    connect(m_pActStop, &QAction::triggered, this, &TTrackPlayer::actStopExecute);

    m_pTBXToolbar = new QToolBar(this);
    m_pTBXToolbar->setObjectName(QStringLiteral("TBXToolbar"));
    m_pTBXToolbar->setIconSize(QSize(16, 16));
    m_pTBXToolbar->addActions({ m_pActPlay, m_pActPause, m_pActStop });

    m_pSlideVolume = new QSlider(Qt::Horizontal, this);
    m_pSlideVolume->setObjectName(QStringLiteral("slideVolume"));
    m_pSlideVolume->setRange(0, 100);
    m_pSlideVolume->setPageStep(10);
    m_pSlideVolume->setValue(75);
    m_pSlideVolume->setToolTip(QStringLiteral("Volume"));
    connect(m_pSlideVolume, &QSlider::valueChanged, this, &TTrackPlayer::slideVolumeChange);

    m_pSlidePosition = new QSlider(Qt::Horizontal, this);
    m_pSlidePosition->setObjectName(QStringLiteral("slidePosition"));
    m_pSlidePosition->setRange(0, s_nPositionSteps);
    m_pSlidePosition->setPageStep(10);
    m_pSlidePosition->setValue(0);
    m_pSlidePosition->setToolTip(QStringLiteral("Position"));
    // eventFilter turns this slider's left presses and releases into pause and seek.
    m_pSlidePosition->installEventFilter(this);

    auto *pTopRow = new QHBoxLayout;
    pTopRow->addWidget(m_pTBXToolbar);
    pTopRow->addWidget(m_pSlideVolume, 1);
    auto *pFormLayout = new QVBoxLayout(this);
    pFormLayout->setContentsMargins(4, 2, 4, 2);
    pFormLayout->setSpacing(2);
    pFormLayout->addLayout(pTopRow);
    pFormLayout->addWidget(m_pSlidePosition);
    setFixedSize(224, 66);
}

void TTrackPlayer::RestoreSettings()
{
    // -1 means nothing was kept. The slider then keeps the 75 set in CreateControls and the output
    // volume is left untouched.
    const int nVolume = ComponentStateStore(s_strSettings).ReadInteger(s_strVolumePosition, -1);
    if (nVolume < 0)
        return;
    // The output gets the kept volume even when the slider already stands there.
    {
        // The blocker stops valueChanged from reaching slideVolumeChange. The explicit call below
        // then runs exactly once, whether or not the value changed.
        const QSignalBlocker blocker(m_pSlideVolume);
        m_pSlideVolume->setValue(nVolume);
    }
    slideVolumeChange();
}

void TTrackPlayer::SaveSettings() const
{
    (void)ComponentStateStore(s_strSettings)
        .WriteInteger(s_strVolumePosition, m_pSlideVolume->value());
}

void TTrackPlayer::UpdateActions()
{
    const bool bReady = m_pZWaver->GetReadyToPlay();
    const ZWaver::TMode mode = m_pZWaver->GetMode();
    // Play is enabled when ready and not playing. Pause is enabled when ready and not stopped.
    // Stop is enabled only while playing or paused.
    m_pActPlay->setEnabled(bReady && mode != ZWaver::zmPlaying);
    m_pActPause->setEnabled(bReady && mode != ZWaver::zmStopped);
    m_pActPause->setChecked(mode == ZWaver::zmPaused);
    m_pActStop->setEnabled(bReady && (mode == ZWaver::zmPlaying || mode == ZWaver::zmPaused));
}

void TTrackPlayer::actPlayExecute()
{
    m_pZWaver->Play(m_pZWaver->GetWavePosition(), -1);
}

void TTrackPlayer::actPauseExecute()
{
    m_pZWaver->Pause();
    // The check mark follows the mode, not the clicks.
    m_pActPause->setChecked(m_pZWaver->GetMode() == ZWaver::zmPaused);
}

void TTrackPlayer::actStopExecute()
{
    m_pZWaver->Stop();
}

void TTrackPlayer::ZWaverMode()
{
    UpdateActions();
}

void TTrackPlayer::ZWaverPosition()
{
    const std::int64_t nLength = m_pZWaver->GetWaveLength();
    if (nLength <= 0)
        return;
    // Negative positions count as 0. Example: position 22050 of length 44100 gives 0.5 * 1000 =
    // 500. A zero or negative length leaves the slider where it stands.
    const std::int64_t nPosition = std::max<std::int64_t>(m_pZWaver->GetWavePosition(), 0);
    m_pSlidePosition->setValue(static_cast<int>(TrackEditView::Trunc(
        static_cast<double>(nPosition) / static_cast<double>(nLength) * 1000)));
}

void TTrackPlayer::ZWaverVolume()
{
    // Following the output volume is no change of the user's: it is not sent back.
    const QSignalBlocker blocker(m_pSlideVolume);
    m_pSlideVolume->setValue(m_pZWaver->GetVolume());
}

void TTrackPlayer::ZWaverError(quint32 /*dwError*/, const QString &strErrorMsg)
{
    // The message is HTML-escaped because it is appended to HTML text.
    UtilFuncs::ShowNotification(this,
        QStringLiteral("Track Player Error:<br><br>") + strErrorMsg.toHtmlEscaped(),
        QStringLiteral("Notification"));
}

void TTrackPlayer::slideVolumeChange()
{
    m_pZWaver->SetVolume(m_pSlideVolume->value());
}

void TTrackPlayer::slidePositionMouseDown()
{
    // Only a running sound is paused, and the flag records that so the release knows whether to
    // call Pause again.
    m_bWasPlaying = false;
    if (m_pZWaver->GetMode() == ZWaver::zmPlaying) {
        m_bWasPlaying = true;
        m_pZWaver->Pause();
    }
}

void TTrackPlayer::slidePositionMouseUp()
{
    const std::int64_t nLength = m_pZWaver->GetWaveLength();
    // Example: length 44100 with the slider at 500 gives 22050. At 1000 it gives 44100, which the
    // clamp below turns into 44099.
    std::int64_t nPosition =
        TrackEditView::Trunc(static_cast<double>(nLength) * (m_pSlidePosition->value() * 0.001));
    // The slider's last step is the sound's end, one past its last frame; played from there
    // nothing would be heard, so it stands for the last frame.
    if (nLength > 0)
        nPosition = std::min(nPosition, nLength - 1);
    m_pZWaver->SetWavePosition(nPosition);
    // Calls Pause again only on the ZWaver this press had paused.
    if (m_bWasPlaying)
        m_pZWaver->Pause();
}

bool TTrackPlayer::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pSlidePosition) {
        // The cast is evaluated only after the event type has been checked as a mouse press or
        // release.
        const auto isLeftButton = [pEvent] {
            return static_cast<QMouseEvent *>(pEvent)->button() == Qt::LeftButton;
        };
        if (pEvent->type() == QEvent::MouseButtonPress && isLeftButton()) {
            slidePositionMouseDown();
        } else if (pEvent->type() == QEvent::MouseButtonRelease && isLeftButton()) {
            // The slider takes its last position from the release first.
            static_cast<QObject *>(m_pSlidePosition)->event(pEvent);
            slidePositionMouseUp();
            // true keeps the release from reaching the slider a second time, since it was
            // delivered above.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TTrackPlayer::reject()
{
    // Esc and the close button both come here, ending the dialog with ModalResult::Cancel instead
    // of QDialog's Rejected.
    done(ModalResult::Cancel);
}
