/*
 * Builds the track editor's window contents and keeps its commands in step with the document and
 * the player. Every command is first registered as a named QAction in a map, then the menus and
 * toolbar look those actions up by name, and the display panel holds the waveform, the ruler, the
 * lane names and the zoom bar. Mouse events on the waveform and the ruler reach the frame through
 * an event filter and are passed on to the mouse handlers as pixel x positions, while resizes of
 * the panels call WavPanelResize. A 250 ms timer and the waver's mode and volume signals re-run
 * UpdateActions, which enables commands from the selection, the undo index and the player state,
 * and makes the volume slider follow the output volume. The order of calls matters: the actions
 * must exist before the menus and toolbar are built, the slider must exist before the settings are
 * restored, and the destructor cuts the timer and the waver off before it stores the settings.
 */
#include "editor/TTrackEditFrame.h"

#include "editor/TBufferPaint.h"
#include "editor/TZoomler.h"
#include "editor/ZWaver.h"
#include "engine/base/UtilFuncsHelp.h"
#include "engine/base/ZLog.h"
#include "platform/settings/ComponentStateStore.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// RestoreSettings reads these keys under this section with ComponentStateStore, and StoreSettings
// writes them back there.
const QString s_strSettingsSection = QStringLiteral("TrackEditorSettings");
const QString s_strVolumeKey = QStringLiteral("slideVolume.Position");
const QString s_strDisplayChannelsKey = QStringLiteral("actDisplayChannels.Checked");
// The period, in milliseconds, at which UpdateActions polls the state that raises no signal of its
// own.
constexpr int s_nTimerInterval = 250;
// Used both as the slider's value before the settings are restored and as the fallback when no
// volume has been stored.
constexpr int s_nStartVolume = 75;
// The fixed pixel height of the ruler below the waveform.
constexpr int s_nTimeScaleHeight = 36;
const QColor s_formColour(234, 234, 234);
// These are the help context ids that UtilFuncs::SetHelpContext attaches to the frame, its menu
// bar and its toolbar.
constexpr int s_nHelpContext = 650;
constexpr int s_nMenuBarHelpContext = 675;
constexpr int s_nToolbarHelpContext = 687;

// Wraps one key combination so that the action tables can list shortcuts as brace lists of
// QKeySequence.
QKeySequence Keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

TTrackEditFrame::TTrackEditFrame(QWidget *pOwner, const QString &strInitialFile, Player *pPlayer)
    : TTrackEditDocument(pOwner, strInitialFile, pPlayer)
{
    setObjectName(QStringLiteral("TrackEditFrame"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, s_formColour);
    setPalette(palette);
    // Without auto-fill the palette's window colour set above would not be painted behind the
    // children.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    UtilFuncs::SetHelpContext(this, s_nHelpContext);
    // Actions come first because CreateMenusAndToolbar and the later steps fetch them through
    // Action, which gives null for a name not yet registered.
    CreateActions();
    CreateMenusAndToolbar();
    CreateDisplays();
    ConnectEffectCommands();

    auto *pPanel = new QVBoxLayout(this);
    pPanel->setContentsMargins(5, 5, 5, 5);
    pPanel->setSpacing(2);
    pPanel->addWidget(m_pMenuBar);
    pPanel->addWidget(m_pToolbar);
    // A stretch of 1 gives all the spare height to the display panel, so the menu bar, toolbar and
    // zoom bar keep their natural heights.
    pPanel->addWidget(m_pDisplayPanel, 1);
    pPanel->addWidget(m_pZoomler);

    m_pTimerUpdate = new QTimer(this);
    m_pTimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    m_pTimerUpdate->setInterval(s_nTimerInterval);
    connect(m_pTimerUpdate, &QTimer::timeout, this, &TTrackEditFrame::TimerUpdateTimer);
    // The timer runs for the frame's whole life, so command states such as Paste and Undo catch up
    // within 250 ms even when nothing signals the change.
    m_pTimerUpdate->start();

    ZWaver &waver = GetWaver();
    // Each position report from the player repaints the displays, and mode or volume reports
    // refresh the playback commands and the slider.
    connect(&waver, &ZWaver::OnPosition, this, [this] { RepaintDisplays(); });
    connect(&waver, &ZWaver::OnMode, this, [this] { UpdateActions(); });
    connect(&waver, &ZWaver::OnVolume, this, [this] { UpdateActions(); });

    // The slider and the actions already exist at this point; restoring the volume goes through
    // slideVolumeChange, so the waver connected above takes the stored value.
    RestoreSettings();
    // The zoom bar starts with the whole range 0..1 visible until a sound sets real bounds.
    SetZoomBarRange(0.0, 1.0, 0.0, 1.0);
    UpdateActions();
}

TTrackEditFrame::~TTrackEditFrame()
{
    // The timer is stopped and disconnected first so that no tick can run UpdateActions while the
    // frame is being torn down.
    m_pTimerUpdate->stop();
    m_pTimerUpdate->disconnect();
    // The document closes the player after this part of the frame is gone.
    GetWaver().disconnect(this);
    // The slider and the actions are children of the frame and are still alive in this body,
    // because QObject deletes its children only after the derived destructor has finished.
    StoreSettings();
}

// Every action is owned by the frame and uses its caption as its tooltip. A null handler leaves it
// inert until other code connects to it. A repeated name overwrites the map entry, but the earlier
// action stays a child of the frame.
QAction *TTrackEditFrame::NewAction(const QString &strName, const QString &strCaption,
    const QList<QKeySequence> &vShortcuts, void (TTrackEditFrame::*pHandler)())
{
    auto *pAction = new QAction(strCaption, this);
    pAction->setObjectName(strName);
    pAction->setToolTip(strCaption);
    pAction->setShortcuts(vShortcuts);
    if (pHandler)
        connect(pAction, &QAction::triggered, this, pHandler);
    // Added to the frame so that the shortcuts work wherever the focus is in the window.
    addAction(pAction);
    m_mapActions[strName] = pAction;
    return pAction;
}

// The callers in this file dereference the result without checking it, so every name they pass
// must have been created in CreateActions.
QAction *TTrackEditFrame::Action(const QString &strName) const
{
    const auto found = m_mapActions.find(strName);
    return found == m_mapActions.end() ? nullptr : found->second;
}

void TTrackEditFrame::CreateActions()
{
    using F = TTrackEditFrame;
    const auto ctrl = Qt::CTRL;
    const auto shift = Qt::SHIFT;
    NewAction("actNew", "New", { Keys(ctrl | Qt::Key_N) }, &F::actNewClick);
    NewAction("actNewEditor", "New Editor Window...", { Keys(ctrl | shift | Qt::Key_N) },
        &F::actNewEditorExecute);
    NewAction("actOpen", "Open...", { Keys(ctrl | Qt::Key_O) }, &F::actOpenExecute);
    NewAction("actSave", "Save", { Keys(ctrl | Qt::Key_S) }, &F::actSaveClick);
    NewAction("actSaveAs", "Save As...", { Keys(ctrl | shift | Qt::Key_S) }, &F::actSaveAsClick);
    NewAction("actExportAs", "Export As...", {}, nullptr);
    NewAction("actUndo", "Undo", { Keys(ctrl | Qt::Key_Z) }, &F::actUndoClick);
    NewAction("actRedo", "Redo", { Keys(ctrl | shift | Qt::Key_Z) }, &F::actRedoClick);
    NewAction("actCut", "Cut", { Keys(ctrl | Qt::Key_X) }, &F::actCutClick);
    NewAction("actCopy", "Copy", { Keys(ctrl | Qt::Key_C) }, &F::actCopyClick);
    NewAction("actPaste", "Paste", { Keys(ctrl | Qt::Key_V) }, &F::actPasteClick);
    NewAction("actDelete", "Delete", { Keys(Qt::Key_Delete) }, &F::actDeleteClick);
    NewAction("actSelectAll", "Select All", { Keys(ctrl | Qt::Key_A) }, &F::actSelectAllClick);
    NewAction("actSelectVisible", "Select Visible", { Keys(ctrl | shift | Qt::Key_A) },
        &F::actSelectVisibleExecute);

    // The effect commands: their handlers are connected by the effects.
    for (const auto &[pszName, pszCaption] :
        std::initializer_list<std::pair<const char *, const char *>> {
            { "actInsertSilence", "Insert Silence..." }, { "actFadeIn", "Fade In..." },
            { "actFadeOut", "Fade Out..." }, { "actDecreaseVol", "Decrease Volume..." },
            { "actIncreaseVol", "Increase Volume..." }, { "actNormalize", "Normalize" },
            { "actFilterLowPass", "Low Pass Filter..." },
            { "actFilterHighPass", "High Pass Filter..." },
            { "actFilterBandPass", "Band Pass Filter..." },
            { "actFilterBandReject", "Band Reject Filter..." },
            { "actSecondDeriv", "actSecondDeriv" } })
        NewAction(pszName, pszCaption, {}, nullptr);
    // Turns "Low Pass Filter..." into "Low Pass Filter" by cutting the last three characters, so
    // each filter caption must end in "...".
    for (const char *pszFilter :
        { "actFilterLowPass", "actFilterHighPass", "actFilterBandPass", "actFilterBandReject" }) {
        QString strHint = Action(pszFilter)->text();
        strHint.chop(3);
        Action(pszFilter)->setToolTip(strHint);
    }
    NewAction("actPrepForMenuCapture", "actPrepForMenuCapture",
        { Keys(ctrl | Qt::ALT | shift | Qt::Key_P) }, nullptr);

    NewAction(
        "actZoomSelect", "Zoom To Selection", { Keys(ctrl | Qt::Key_U) }, &F::actZoomSelectClick);
    NewAction("actZoomIn", "Zoom In", { Keys(ctrl | Qt::Key_I) }, &F::actZoomInClick);
    NewAction("actZoomOut", "Zoom Out", { Keys(ctrl | shift | Qt::Key_I) }, &F::actZoomOutClick);
    // The checkable Display Channels action passes itself as the sender, while the restore path
    // passes null.
    QAction *pDisplayChannels =
        NewAction("actDisplayChannels", "Display Channels", { Keys(ctrl | Qt::Key_D) }, nullptr);
    pDisplayChannels->setCheckable(true);
    connect(pDisplayChannels, &QAction::triggered, this,
        [this, pDisplayChannels] { actDisplayChannelsClick(pDisplayChannels); });

    // Enter is both the main keyboard's Return and the keypad's Enter.
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;
    // Keypad Enter arrives with KeypadModifier set, so the plain Enter sequence alone would not
    // match it.
    NewAction("actPlay", "Play",
        { Keys(Qt::Key_Return), Keys(Qt::Key_Enter), Keys(QKeyCombination(keypad, Qt::Key_Enter)) },
        &F::actPlayExecute);
    // UpdateActions sets the check on Pause while the player is paused.
    NewAction("actPause", "Pause", { Keys(Qt::Key_Space) }, &F::actPauseExecute)
        ->setCheckable(true);
    NewAction("actStop", "Stop",
        { Keys(ctrl | Qt::Key_Return), Keys(ctrl | Qt::Key_Enter),
            Keys(QKeyCombination(ctrlKeypad, Qt::Key_Enter)) },
        &F::actStopExecute);

    // The navigation table maps no modifier to moving the cursor, Shift to extending the selection
    // and Ctrl to scrolling. As written, PageDown goes left and PageUp goes right.
    const struct
    {
        const char *pszName;
        QKeyCombination keys;
        void (TTrackEditFrame::*pHandler)();
    } vKeys[] = {
        { "actCursorLeft", Qt::Key_Left, &F::actCursorLeftExecute },
        { "actCursorRight", Qt::Key_Right, &F::actCursorRightExecute },
        { "actCursorPageLeft", Qt::Key_PageDown, &F::actCursorPageLeftExecute },
        { "actCursorPageRight", Qt::Key_PageUp, &F::actCursorPageRightExecute },
        { "actCursorHome", Qt::Key_Home, &F::actCursorHomeExecute },
        { "actCursorEnd", Qt::Key_End, &F::actCursorEndExecute },
        { "actExtendLeft", shift | Qt::Key_Left, &F::actExtendLeftExecute },
        { "actExtendRight", shift | Qt::Key_Right, &F::actExtendRightExecute },
        { "actExtendPageLeft", shift | Qt::Key_PageDown, &F::actExtendPageLeftExecute },
        { "actExtendPageRight", shift | Qt::Key_PageUp, &F::actExtendPageRightExecute },
        { "actExtendHome", shift | Qt::Key_Home, &F::actExtendHomeExecute },
        { "actExtendEnd", shift | Qt::Key_End, &F::actExtendEndExecute },
        { "actScrollLeft", ctrl | Qt::Key_Left, &F::actScrollLeftExecute },
        { "actScrollRight", ctrl | Qt::Key_Right, &F::actScrollRightExecute },
        { "actScrollPageLeft", ctrl | Qt::Key_PageDown, &F::actScrollPageLeftExecute },
        { "actScrollPageRight", ctrl | Qt::Key_PageUp, &F::actScrollPageRightExecute },
        { "actScrollHome", ctrl | Qt::Key_Home, &F::actScrollHomeExecute },
        { "actScrollEnd", ctrl | Qt::Key_End, &F::actScrollEndExecute },
    };
    // These actions appear in no menu or toolbar, so each caption is just its name and the tooltip
    // is cleared; only the shortcut matters.
    for (const auto &key : vKeys)
        NewAction(key.pszName, key.pszName, { Keys(key.keys) }, key.pHandler)
            ->setToolTip(QString());
}

void TTrackEditFrame::CreateMenusAndToolbar()
{
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setObjectName(QStringLiteral("TBXMenuBar"));
    // A non-native menu bar stays inside the widget, so the frame's vertical layout can place it
    // above the toolbar.
    m_pMenuBar->setNativeMenuBar(false);
    UtilFuncs::SetHelpContext(m_pMenuBar, s_nMenuBarHelpContext);
    // "|" stands for a separator; every other string must name an action that was created in
    // CreateActions.
    const auto addItems = [this](QMenu *pMenu, const QStringList &vNames) {
        for (const QString &strName : vNames) {
            if (strName == QLatin1String("|"))
                pMenu->addSeparator();
            else
                pMenu->addAction(Action(strName));
        }
    };
    m_pMenuFile = m_pMenuBar->addMenu(QStringLiteral("File"));
    addItems(m_pMenuFile,
        { "actNew", "actNewEditor", "actOpen", "actSave", "actSaveAs", "|", "actExportAs" });
    m_pMenuEdit = m_pMenuBar->addMenu(QStringLiteral("Edit"));
    addItems(m_pMenuEdit,
        { "actUndo", "actRedo", "|", "actCut", "actCopy", "actPaste", "actDelete", "|",
            "actSelectAll", "actSelectVisible" });
    // actSecondDeriv and actPrepForMenuCapture are created but not placed in this menu.
    m_pMenuEffects = m_pMenuBar->addMenu(QStringLiteral("Effects"));
    addItems(m_pMenuEffects,
        { "actInsertSilence", "|", "actFadeIn", "actFadeOut", "actDecreaseVol", "actIncreaseVol",
            "actNormalize", "|", "actFilterLowPass", "actFilterHighPass", "actFilterBandPass",
            "actFilterBandReject" });
    m_pMenuView = m_pMenuBar->addMenu(QStringLiteral("View"));
    addItems(
        m_pMenuView, { "actZoomSelect", "actZoomIn", "actZoomOut", "|", "actDisplayChannels" });

    m_pToolbar = new QToolBar(this);
    m_pToolbar->setObjectName(QStringLiteral("TBXToolbar"));
    m_pToolbar->setFocusPolicy(Qt::NoFocus);
    UtilFuncs::SetHelpContext(m_pToolbar, s_nToolbarHelpContext);
    // Separator rows ("|") carry an empty icon that the loop never reads.
    const struct
    {
        const char *pszName;
        QStyle::StandardPixmap icon;
    } vButtons[] = {
        { "actOpen", QStyle::SP_DialogOpenButton },
        { "actSave", QStyle::SP_DialogSaveButton },
        { "|", {} },
        { "actUndo", QStyle::SP_ArrowBack },
        { "actRedo", QStyle::SP_ArrowForward },
        { "|", {} },
        { "actCut", QStyle::SP_DialogDiscardButton },
        { "actCopy", QStyle::SP_FileDialogContentsView },
        { "actPaste", QStyle::SP_DialogApplyButton },
        { "actDelete", QStyle::SP_TrashIcon },
        { "|", {} },
        { "actZoomSelect", QStyle::SP_FileDialogDetailedView },
        { "actZoomIn", QStyle::SP_ArrowUp },
        { "actZoomOut", QStyle::SP_ArrowDown },
        { "|", {} },
        { "actPlay", QStyle::SP_MediaPlay },
        { "actPause", QStyle::SP_MediaPause },
        { "actStop", QStyle::SP_MediaStop },
    };
    for (const auto &button : vButtons) {
        if (QLatin1String(button.pszName) == QLatin1String("|")) {
            m_pToolbar->addSeparator();
            continue;
        }
        QAction *pAction = Action(button.pszName);
        pAction->setIcon(style()->standardIcon(button.icon));
        m_pToolbar->addAction(pAction);
    }
    // Display Channels is not on the toolbar, but it gets an icon for the places where the action
    // is shown, such as the View menu.
    Action("actDisplayChannels")->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    // The slider covers 0..100 in steps of 10 per page and starts at 75 until RestoreSettings
    // gives it the stored value.
    m_pSlideVolume = new QSlider(Qt::Horizontal, m_pToolbar);
    m_pSlideVolume->setObjectName(QStringLiteral("slideVolume"));
    m_pSlideVolume->setRange(0, 100);
    m_pSlideVolume->setPageStep(10);
    m_pSlideVolume->setValue(s_nStartVolume);
    m_pSlideVolume->setToolTip(QStringLiteral("Volume"));
    m_pSlideVolume->setFixedSize(92, 20);
    m_pSlideVolume->setTickPosition(QSlider::NoTicks);
    // The frame's keys must keep working after the slider was used.
    m_pSlideVolume->setFocusPolicy(Qt::NoFocus);
    // UpdateActions blocks this signal while it moves the slider, so following the player does not
    // send the volume back to it.
    connect(m_pSlideVolume, &QSlider::valueChanged, this, &TTrackEditFrame::slideVolumeChange);
    m_pToolbar->addWidget(m_pSlideVolume);
    // This runs after every button is added, so the tool buttons Qt created for the actions and
    // the slider all leave keyboard focus on the frame.
    for (QWidget *pButton : m_pToolbar->findChildren<QWidget *>())
        pButton->setFocusPolicy(Qt::NoFocus);
}

void TTrackEditFrame::CreateDisplays()
{
    m_pDisplayPanel = new QWidget(this);
    m_pDisplayPanel->setObjectName(QStringLiteral("DisplayPanel"));
    m_pChannelNames = new TBufferPaint(m_pDisplayPanel);
    m_pChannelNames->setObjectName(QStringLiteral("ChannelNames"));
    // The lane names start zero pixels wide and take no room until a width is given to them.
    m_pChannelNames->setFixedWidth(0);
    m_pWavPanel = new QWidget(m_pDisplayPanel);
    m_pWavPanel->setObjectName(QStringLiteral("WavPanel"));
    m_pWavDisplay = new TBufferPaint(m_pWavPanel);
    m_pWavDisplay->setObjectName(QStringLiteral("WavDisplay"));
    m_pTimeScale = new TBufferPaint(m_pWavPanel);
    m_pTimeScale->setObjectName(QStringLiteral("TimeScale"));
    m_pTimeScale->setFixedHeight(s_nTimeScaleHeight);

    auto *pWavLayout = new QVBoxLayout(m_pWavPanel);
    pWavLayout->setContentsMargins(0, 0, 0, 0);
    pWavLayout->setSpacing(0);
    // Inside the wave panel, the waveform takes all the height left over after the fixed 36-pixel
    // ruler beneath it.
    pWavLayout->addWidget(m_pWavDisplay, 1);
    pWavLayout->addWidget(m_pTimeScale);
    auto *pDisplayLayout = new QHBoxLayout(m_pDisplayPanel);
    pDisplayLayout->setContentsMargins(0, 0, 0, 0);
    pDisplayLayout->setSpacing(0);
    pDisplayLayout->addWidget(m_pChannelNames);
    pDisplayLayout->addWidget(m_pWavPanel, 1);

    // Each buffered control forwards its paint callback, with its sender and stop flag, to the
    // frame's matching paint method.
    m_pWavDisplay->OnPaint = [this](TBufferPaint &sender, bool &bStop) {
        WavDisplayPaint(sender, bStop);
    };
    m_pTimeScale->OnPaint = [this](TBufferPaint &sender, bool &bStop) {
        TimeScalePaint(sender, bStop);
    };
    m_pChannelNames->OnPaint = [this](TBufferPaint &sender, bool &bStop) {
        ChannelNamesPaint(sender, bStop);
    };
    // Resizes of the two panels and mouse events on the waveform and the ruler are caught in
    // eventFilter.
    for (QWidget *pWatched : std::initializer_list<QWidget *> {
             m_pWavDisplay, m_pTimeScale, m_pWavPanel, m_pDisplayPanel })
        pWatched->installEventFilter(this);

    m_pZoomler = new TZoomler(this);
    m_pZoomler->setObjectName(QStringLiteral("Zoomler"));
    connect(m_pZoomler, &TZoomler::OnChanged, this, &TTrackEditFrame::ZoomlerChanged);
    connect(m_pZoomler, &TZoomler::OnScrolling, this, &TTrackEditFrame::ZoomlerScrolling);
    connect(m_pZoomler, &TZoomler::OnZooming, this, &TTrackEditFrame::ZoomlerZooming);
}

bool TTrackEditFrame::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    const QEvent::Type type = pEvent->type();
    // Returning false lets the panel process its own resize too, after WavPanelResize has run.
    if (type == QEvent::Resize && (pWatched == m_pWavPanel || pWatched == m_pDisplayPanel)) {
        WavPanelResize();
        return false;
    }
    const bool bWave = pWatched == m_pWavDisplay;
    const bool bRuler = pWatched == m_pTimeScale;
    if (!bWave && !bRuler)
        return TTrackEditDocument::eventFilter(pWatched, pEvent);
    // Other events on the waveform and the ruler, such as paints, pass through untouched.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *pMouse = static_cast<QMouseEvent *>(pEvent);
    // The floating-point position is truncated, so x = 12.7 becomes pixel 12.
    const int x = static_cast<int>(pMouse->position().x());
    // A double click is handled as a second press.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (bWave)
            WavDisplayMouseDown(pMouse->modifiers(), x);
        else
            TimeScaleMouseDown(x);
    } else if (type == QEvent::MouseMove) {
        if (bWave)
            WavDisplayMouseMove(x);
        else
            TimeScaleMouseMove(x);
    } else if (pMouse->buttons() == Qt::NoButton) {
        if (bWave)
            WavDisplayMouseUp(x);
        else
            TimeScaleMouseUp(x);
    }
    // Every mouse event on these two controls is consumed, so the controls never see it
    // themselves.
    return true;
}

void TTrackEditFrame::wheelEvent(QWheelEvent *pEvent)
{
    // Only the vertical angle delta is used; a typical wheel notch gives 120. The event is
    // accepted so it does not reach the parent window.
    FrameMouseWheel(pEvent->modifiers(), pEvent->angleDelta().y());
    pEvent->accept();
}

void TTrackEditFrame::RestoreSettings()
{
    const ComponentStateStore store(s_strSettingsSection);
    // Through the change handler, so the player takes the stored volume.
    m_pSlideVolume->setValue(store.ReadInteger(s_strVolumeKey, s_nStartVolume));
    // setChecked does not emit triggered, so the click handler does not run here, and
    // OvcComponentStateRestoreState applies the check state next.
    Action("actDisplayChannels")->setChecked(store.ReadBool(s_strDisplayChannelsKey, false));
    OvcComponentStateRestoreState();
}

void TTrackEditFrame::StoreSettings() const
{
    // The write results are ignored, so a failed write leaves the earlier stored values in place.
    const ComponentStateStore store(s_strSettingsSection);
    (void)store.WriteInteger(s_strVolumeKey, m_pSlideVolume->value());
    (void)store.WriteBool(s_strDisplayChannelsKey, Action("actDisplayChannels")->isChecked());
}

void TTrackEditFrame::OvcComponentStateRestoreState()
{
    actDisplayChannelsClick(nullptr);
}

void TTrackEditFrame::TimerUpdateTimer()
{
    UpdateActions();
}

void TTrackEditFrame::UpdateActions()
{
    // Cut, Copy, Delete, Zoom To Selection and most effects need a valid selection inside the
    // current frame count.
    const bool bRange = TrackEditChains::IsValidRange(Positions(), m_nFrameCount);
    Action("actPaste")->setEnabled(CanPaste());
    Action("actUndo")->setEnabled(m_nUndoIndex > 0);
    // Redo is possible only below the last history entry: with 3 entries, index 1 enables it and
    // index 2 disables it. An empty list gives size − 1 = −1, which also disables it.
    Action("actRedo")->setEnabled(m_nUndoIndex < m_pUndoList->size() - 1);
    for (const char *pszName : { "actCut", "actCopy", "actDelete", "actZoomSelect", "actFadeOut",
             "actFadeIn", "actIncreaseVol", "actDecreaseVol", "actFilterLowPass",
             "actFilterHighPass", "actFilterBandPass", "actNormalize", "actFilterBandReject" })
        Action(pszName)->setEnabled(bRange);
    const ZWaver &waver = GetWaver();
    const bool bReady = waver.GetReadyToPlay();
    const ZWaver::TMode mode = waver.GetMode();
    // Playing enables Pause and Stop; paused enables Play, Stop and a checked Pause; stopped
    // enables only Play. All of them also need the waver to be ready to play.
    Action("actPlay")->setEnabled(bReady && mode != ZWaver::zmPlaying);
    Action("actPause")->setEnabled(bReady && mode != ZWaver::zmStopped);
    Action("actPause")->setChecked(mode == ZWaver::zmPaused);
    Action("actStop")->setEnabled(
        bReady && (mode == ZWaver::zmPlaying || mode == ZWaver::zmPaused));
    // The slider follows the output volume without setting it again.
    const QSignalBlocker blocker(m_pSlideVolume);
    // A player volume outside 0..100 is clamped before it is shown, so 130 shows as 100.
    m_pSlideVolume->setValue(std::clamp(waver.GetVolume(), 0, 100));
}
