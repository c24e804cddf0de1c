#pragma once

#include "editor/TTrackEditDocument.h"
#include "editor/TrackEditChains.h"
#include "editor/TrackEditNavigation.h"
#include "engine/tasks/TTask.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QSlider;
class QTimer;
class QToolBar;
class QWheelEvent;
class TBufferPaint;
class TTaskDoerDisplay;
class TZoomler;

// The waveform editor that fills a track editor window: the document of TTrackEditDocument
// with its view (waveform, time ruler, lane names, zoom bar), the menus, toolbar and actions of
// the editing, zoom, playback and keyboard commands, and the settings it keeps in
// "TrackEditorSettings". Every command that changes the sound runs an edit chain in the modal
// progress dialog and appends the result to the undo history. User-interface thread only.
class TTrackEditFrame : public TTrackEditDocument
{
    Q_OBJECT

public:
    // pOwner is the editor window. pPlayer as for TTrackEditDocument.
    TTrackEditFrame(QWidget *pOwner, const QString &strInitialFile, Player *pPlayer = nullptr);
    ~TTrackEditFrame() override;

    // The tasks that replace the selection nFirst..nLast (inclusive, inside the sound) in an
    // edit chain: they read "SourceFile" and append to "NewSoundFile".
    using TMiddleTasks = std::function<t_vecTaskPtrs(std::int64_t nFirst, std::int64_t nLast)>;

    // Runs "make a new temporary file, copy the frames before the selection, the middle tasks,
    // copy the frames after it" on the current sound in the progress dialog captioned
    // strCaption. nMiddleFrames: the frames the middle tasks write, or -1 for as many as the
    // selection covers (for the size limit). On success the new file is pushed onto the undo
    // history, fnOnSuccess runs (it may move the positions), then a new overview is asked for.
    // Refused (false, nothing run) while another chain runs or when the result would not fit in
    // a track file. True on success.
    bool RunSelectionChain(const QString &strCaption, const TMiddleTasks &fnMiddle,
        std::int64_t nMiddleFrames, const std::function<void()> &fnOnSuccess = {});
    // A chain's progress dialog is open; commands are refused meanwhile.
    [[nodiscard]] bool IsChainRunning() const { return m_bChainRunning; }
    // The progress dialog of an edit chain, owned by the editor window.
    [[nodiscard]] std::unique_ptr<TTaskDoerDisplay> NewProgressDialog(const QString &strCaption);

    // Cursor, selection and view.
    [[nodiscard]] TrackEditChains::TPositions Positions() const;
    void SetPositions(const TrackEditChains::TPositions &pos);
    // The frames of the current sound as its overview last reported them.
    [[nodiscard]] std::int64_t GetFrameCount() const { return m_nFrameCount; }
    [[nodiscard]] std::int32_t GetUndoIndex() const { return m_nUndoIndex; }
    [[nodiscard]] qsizetype GetUndoCount() const { return m_pUndoList->size(); }
    // The overview asked for last is complete and its columns are the frame's.
    [[nodiscard]] bool IsOverviewDone() const { return m_bOverviewDone; }

    // The frames of the current sound as its file says; 0 without a sound or a readable header.
    [[nodiscard]] std::int64_t CurrentSoundFrames() const;
    // The frames of a track-format file as its size says; -1 when it cannot be read as one.
    [[nodiscard]] static std::int64_t SoundFileFrames(const QString &strPath);

    void GetDigests() override;
    void RepaintDisplays() override;
    void ClampSelectionAndView();
    void UpdateActions();
    void TimerUpdateTimer();

    // File and Edit commands.
    void actNewClick();
    void actNewEditorExecute();
    void actSaveClick();
    void actSaveAsClick();
    void actOpenExecute();
    void actUndoClick();
    void actRedoClick();
    void actCutClick();
    void actCopyClick();
    void actPasteClick();
    void actDeleteClick();
    void actSelectAllClick();
    void actSelectVisibleExecute();

    // Effects: each asks for its parameters (none for Normalize and the second derivative) and
    // replaces the selection in an edit chain; Export As writes the sound on screen.
    void actInsertSilenceExecute();
    void actFadeInExecute();
    void actFadeOutExecute();
    void actDecreaseVolExecute();
    void actIncreaseVolExecute();
    void actNormalizeExecute();
    void actFilterLowPassExecute();
    void actFilterHighPassExecute();
    void actFilterBandPassExecute();
    void actFilterBandRejectExecute();
    void actSecondDerivExecute();
    void actExportAsExecute();
    void actPrepForMenuCaptureExecute();
    // The chain of the four volume commands; levels in whole percent, soft lengths in frames.
    void ChangeVolume(std::int32_t nStartLevel, std::int32_t nEndLevel, std::int32_t nSoftStart,
        std::int32_t nSoftEnd);

    // View and playback.
    void actZoomSelectClick();
    void actZoomInClick();
    void actZoomOutClick();
    // pSender null applies the check state without asking for a digest.
    void actDisplayChannelsClick(QObject *pSender);
    void actPlayExecute();
    void actPauseExecute();
    void actStopExecute();
    void slideVolumeChange();
    void ZoomlerChanged();
    void ZoomlerScrolling();
    void ZoomlerZooming();
    void WavPanelResize();
    void OvcComponentStateRestoreState();

    // Paint events of the buffered controls.
    void WavDisplayPaint(TBufferPaint &sender, bool &bStop);
    void TimeScalePaint(TBufferPaint &sender, bool &bStop);
    void ChannelNamesPaint(TBufferPaint &sender, bool &bStop);

    // Mouse on the waveform and the ruler; x in the control's pixels.
    void WavDisplayMouseDown(Qt::KeyboardModifiers shift, int x);
    void WavDisplayMouseMove(int x);
    void WavDisplayMouseUp(int x);
    void TimeScaleMouseDown(int x);
    void TimeScaleMouseMove(int x);
    void TimeScaleMouseUp(int x);

    // Keyboard navigation.
    void actCursorLeftExecute();
    void actCursorRightExecute();
    void actCursorPageLeftExecute();
    void actCursorPageRightExecute();
    void actCursorHomeExecute();
    void actCursorEndExecute();
    void actExtendLeftExecute();
    void actExtendRightExecute();
    void actExtendPageLeftExecute();
    void actExtendPageRightExecute();
    void actExtendHomeExecute();
    void actExtendEndExecute();
    void actScrollLeftExecute();
    void actScrollRightExecute();
    void actScrollPageLeftExecute();
    void actScrollPageRightExecute();
    void actScrollHomeExecute();
    void actScrollEndExecute();
    void FrameMouseWheel(Qt::KeyboardModifiers shift, int nDelta);

    // The action of that name ("actDelete"), null when there is none.
    [[nodiscard]] QAction *Action(const QString &strName) const;
    // Where the effect commands' menu items are; their actions exist and do nothing until
    // connected.
    [[nodiscard]] QMenu *menuEffects() const { return m_pMenuEffects; }
    [[nodiscard]] QMenuBar *TBXMenuBar() const { return m_pMenuBar; }
    [[nodiscard]] QToolBar *TBXToolbar() const { return m_pToolbar; }
    [[nodiscard]] TBufferPaint *WavDisplay() const { return m_pWavDisplay; }
    [[nodiscard]] TBufferPaint *TimeScale() const { return m_pTimeScale; }
    [[nodiscard]] TBufferPaint *ChannelNames() const { return m_pChannelNames; }
    [[nodiscard]] TZoomler *Zoomler() const { return m_pZoomler; }
    [[nodiscard]] QSlider *slideVolume() const { return m_pSlideVolume; }
    [[nodiscard]] QTimer *TimerUpdate() const { return m_pTimerUpdate; }

protected:
    [[nodiscard]] std::uint32_t GetDisplayWidth() const override;
    void SetZoomBarRange(double dMin, double dMax, double dStart, double dFinish) override;
    void OnTaskProgress(WParam nTaskId) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;

private:
    void CreateActions();
    void CreateMenusAndToolbar();
    void CreateDisplays();
    void ConnectEffectCommands();
    // The soft start and soft end that the effect dialogs offer: 5 % of the selection at each
    // end that has sound beyond it.
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> SoftDefaults() const;
    void RunFilter(const QString &strCaption, const TMiddleTasks &fnMiddle);
    QAction *NewAction(const QString &strName, const QString &strCaption,
        const QList<QKeySequence> &vShortcuts, void (TTrackEditFrame::*pHandler)());
    void RestoreSettings();
    void StoreSettings() const;

    // Stops playback, adds the plan's tasks to the dialog (vMiddle in place of its middle
    // step; each task added also goes to vAdded) and runs it; true when the chain succeeded.
    bool RunChain(TTaskDoerDisplay &dialog, const TrackEditChains::t_vecSteps &vSteps,
        const t_vecTaskPtrs &vMiddle, t_vecTaskPtrs &vAdded);
    [[nodiscard]] bool RefuseBusy() const;
    [[nodiscard]] bool RefuseTooLong(std::int64_t nNewFrames);
    void ApplyNavigation(TrackEditNavigation::TAction action);
    [[nodiscard]] TrackEditNavigation::TState NavigationState() const;
    void SetViewFromZoomBar();
    void ClampPositionsToSound(std::int64_t nFrames);

    QMenuBar *m_pMenuBar = nullptr;
    QMenu *m_pMenuFile = nullptr;
    QMenu *m_pMenuEdit = nullptr;
    QMenu *m_pMenuEffects = nullptr;
    QMenu *m_pMenuView = nullptr;
    QToolBar *m_pToolbar = nullptr;
    QSlider *m_pSlideVolume = nullptr;
    QWidget *m_pDisplayPanel = nullptr;
    QWidget *m_pWavPanel = nullptr;
    TBufferPaint *m_pChannelNames = nullptr;
    TBufferPaint *m_pTimeScale = nullptr;
    TBufferPaint *m_pWavDisplay = nullptr;
    TZoomler *m_pZoomler = nullptr;
    QTimer *m_pTimerUpdate = nullptr;
    std::map<QString, QAction *> m_mapActions;

    bool m_bChainRunning = false;
    bool m_bOverviewDone = true;
    bool m_bWavCaptured = false; // a button is held after a press on the waveform
    bool m_bRulerCaptured = false;
    TrackEditNavigation::TWheelAccumulator m_wheel;

    // The width of "00:00:00" in the ruler's font, measured once for every editor.
    static inline int s_nTimeTextWidth = 0;
};
