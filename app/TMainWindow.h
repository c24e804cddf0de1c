#pragma once

#include "app/THelpRouter.h"
#include "app/TRecordingFile.h"
#include "app/TWaverIn.h"
#include "platform/audio/CaptureDeviceFactory.h"
#include "platform/ui/AppMessage.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Player;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QModelIndex;
class QPainter;
class QScrollBar;
class QSlider;
class QSplitter;
class QStatusBar;
class QStyleOptionViewItem;
class QTableView;
class QTimer;
class QToolBar;
class TBufferPaint;
class TTrackListModel;
class TWaverInAutoBuffer;

// The program's main window. It owns the program's life: it lists the recording devices and
// their input lines, keeps the recorder running on the chosen device from construction to close
// (monitoring), sets the input level on the device's mixer, lists the track folder, runs the
// commands and keeps its settings in the "Settings", "Options" and "MainWindowSettings"
// sections. Editor windows it opens are asked, in the order they were opened, before it closes.
// User-interface thread only.
class TMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // One listed track.
    struct TrackInfo
    {
        explicit TrackInfo(QString strTrackName = {});

        QString strName; // file name with its extension, the row's key
        bool bChecked = false;
        int nSeconds = 0;
        std::int64_t nBytes = 0;
        QDateTime dtCreated; // local time
        QDateTime dtModified; // local time

        // The times are not compared.
        [[nodiscard]] bool operator==(const TrackInfo &other) const;
    };

    // Asks an open editor whether the main window may close (sender: the main window); the
    // editor may restore itself and offer to save first.
    using EditorCloseQuery = std::function<bool(QWidget *pSender)>;
    // Tells an editor that agreed to close that the close did not happen after all.
    using EditorCloseCancelled = std::function<void()>;

    // fnCreateDevice gives the recorder its capture devices (the machine's own by default).
    explicit TMainWindow(
        CaptureDeviceFactory fnCreateDevice = CreateSystemCaptureDevice, QWidget *pOwner = nullptr);
    ~TMainWindow() override;

    [[nodiscard]] WindowHandle Handle() const { return m_registration.handle(); }

    // The name at that position; empty when the position is outside the list.
    [[nodiscard]] std::wstring GetDeviceName(int nPosition) const;
    [[nodiscard]] std::wstring GetSourceName(int nPosition) const;

    void FillSourceLines();
    void cbxAudioDevicesChange();
    void cbxAudioSourcesChange();
    void cbxAudioDevicesDrawItem(
        QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void cbxAudioSourcesDrawItem(
        QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void StartMonitoring();
    void StopMonitoring();

    // An editor window the main window asks before it closes; a destroyed one drops out.
    void AddEditorWindow(QWidget *pEditor, EditorCloseQuery fnCloseQuery,
        EditorCloseCancelled fnCloseCancelled = {});
    // May the window close? Asks the open editors in the order they were added; the first that
    // refuses ends the walk, and the editors asked before it hear that the close was cancelled.
    [[nodiscard]] bool FormCloseQuery();
    // The window is closing: monitoring stops, then the settings are written.
    void FormClose();

    // The file name for the next recording; empty when no name is free.
    [[nodiscard]] QString NextTrackName() const;
    void StartRecording();
    void StopRecording();
    void actToggleRecordExecute();
    void actPauseRecordExecute();
    void OnWaverInBufferReady();
    void UpdateTimerTimer();
    void UpdateControls();

    void ScopePaint(TBufferPaint &sender, bool &bStop);
    void InputLevelChange();
    void InputLevelMouseDown(Qt::MouseButton button);
    void InputLevelMouseUp(Qt::MouseButton button);

    void UpdateTrackList();
    // Selects the first row of exactly that name and scrolls it into view; nothing when none.
    void SelectTrackRow(const QString &strName);
    void gridFilesCheckBoxClick(int nRow, bool bChecked);
    // 1, -1 or 0 comparing the listed tracks of two names by size (column 4), creation (5) or
    // modification time (6); 0 when either is not listed.
    [[nodiscard]] int gridFilesRawCompare(
        int nColumn, const QString &strName1, const QString &strName2) const;
    void gridFilesRowMoved(int nFrom, int nTo);
    void gridFilesClickCell(int nRow, int nColumn);
    void gridFilesRightClickCell(int nRow);
    void gridFilesSelectionChanged();
    void gridFilesTopLeftChanged();
    void scrollFilesChange();
    void glSplitter1Moved();

    void actEditExecute();
    void actExportTrackExecute();
    void menuNewTrackEditorClick();
    void actPlayExecute();
    // A double click on a row plays its track.
    void gridFilesDblClickCell(int nRow, int nColumn);
    void actDeleteExecute();
    void actDeleteCheckedExecute();
    void actDeleteAllExecute();
    void actCheckAllExecute();
    void actUncheckAllExecute();
    void actRenameExecute();
    void actImportTrackExecute();
    void menuFixWavFileClick();
    void menuToolsPopup();
    void menuCreateBurnLogClick();
    void actPrepForMenuCaptureExecute();
    // The sound output of the track player (the system's by default); it must outlive the
    // window.
    void SetTrackPlayerOutput(Player &player) { m_pTrackPlayerOutput = &player; }

    // Burns the checked tracks, in the list's order, through the burn dialog.
    void actBurnExecute();
    void menuOptionsClick();
    void menuAboutClick();
    void menuExitClick();
    void menuHelpContentsClick();
    void menuWhatsThisButtonClick();
    void ShowHelpKeyword(const QString &strKeyword);
    void menuShowTipClick();
    void menuCheckForUpdatesClick();
    void menuProblemReportClick();
    void menuFerrovaleworksWebSiteClick();

    [[nodiscard]] const THelpRouter &HelpRouter() const { return m_helpRouter; }

    // Controls.
    [[nodiscard]] QMenuBar *TBXToolbar() const { return m_pTBXToolbar; }
    [[nodiscard]] QComboBox *cbxAudioDevices() const { return m_pCbxAudioDevices; }
    [[nodiscard]] QComboBox *cbxAudioSources() const { return m_pCbxAudioSources; }
    [[nodiscard]] QSlider *InputLevel() const { return m_pInputLevel; }
    [[nodiscard]] QLabel *lblLevelValue() const { return m_pLblLevelValue; }
    [[nodiscard]] QCheckBox *ckbAutoSetLevel() const { return m_pCkbAutoSetLevel; }
    [[nodiscard]] TBufferPaint *Scope() const { return m_pScope; }
    [[nodiscard]] QSplitter *glSplitter1() const { return m_pGlSplitter1; }
    [[nodiscard]] QWidget *Panel1() const { return m_pPanel1; }
    [[nodiscard]] QTableView *gridFiles() const { return m_pGridFiles; }
    [[nodiscard]] TTrackListModel *TrackList() const { return m_pTrackList; }
    [[nodiscard]] QScrollBar *scrollFiles() const { return m_pScrollFiles; }
    [[nodiscard]] QLabel *htmlLabel() const { return m_pHtmlLabel; }
    [[nodiscard]] QLabel *StatusBarText() const { return m_pStatusText; }
    [[nodiscard]] QTimer *UpdateTimer() const { return m_pUpdateTimer; }
    [[nodiscard]] QAction *menuWhatsThis() const { return m_pMenuWhatsThis; }
    [[nodiscard]] QAction *menuCreateBurnLog() const { return m_pMenuCreateBurnLog; }
    [[nodiscard]] QMenu *menuTools() const { return m_pMenuTools; }
    [[nodiscard]] QWidget *Panel5() const { return m_pPanel5; }
    [[nodiscard]] QGroupBox *glGroupBox1() const { return m_pGlGroupBox1; }

    [[nodiscard]] const QString &TrackDir() const { return m_strTrackDir; }
    [[nodiscard]] const QString &ImportTrackInitDir() const { return m_strImportTrackInitDir; }
    [[nodiscard]] int TargetPercent() const { return m_nTargetPercent; }
    [[nodiscard]] bool IsRecording() const { return m_bRecording; }
    [[nodiscard]] bool IsPaused() const { return m_bPaused; }
    [[nodiscard]] const QString &RecordingName() const { return m_strRecordingName; }
    [[nodiscard]] std::int64_t BytesWritten() const { return m_nBytesWritten; }
    [[nodiscard]] const std::vector<std::int16_t> &ScopeMax() const { return m_vScopeMax; }
    [[nodiscard]] const std::vector<std::int16_t> &ScopeMin() const { return m_vScopeMin; }
    [[nodiscard]] const std::map<QString, TrackInfo> &Tracks() const { return m_mapTracks; }
    [[nodiscard]] TRecordingFile &RecordingFile() { return m_recordingFile; }

signals:
    // The window has closed; the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void customEvent(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;

private:
    struct OpenEditor
    {
        QPointer<QWidget> pWindow;
        EditorCloseQuery fnCloseQuery;
        EditorCloseCancelled fnCloseCancelled;
    };
    // Is pWindow an open editor window registered through AddEditorWindow?
    [[nodiscard]] bool IsEditorWindow(const QWidget *pWindow) const;

    void CreateMenus();
    void CreateActions();
    void CreateInputGroup();
    void CreateTrackGroup();
    void SetWhatsThisTexts();
    void InstallNameDrawing();
    void InstallScope();
    void CreateTrackGrid();

    void SetDefaultFolders();
    void ListAudioDevices();
    void ReadSettings();
    void WriteSettings();
    void RestorePanelHeight();
    void ShowStartUpTip();
    void OfferStartUpTip();
    void ShowHelpMissing();
    void DrawNameItem(
        QPainter &painter, const QStyleOptionViewItem &option, const std::wstring &strName) const;
    [[nodiscard]] bool CurrentTrackRowValid() const;
    // A new editor window owned by this one, asked before this window closes.
    void OpenTrackEditor(const QString &strPath);
    // The name in the current row; empty when there is no usable row.
    [[nodiscard]] QString CurrentTrackName() const;
    [[nodiscard]] QString TrackPath(const QString &strName) const;
    // Asks strQuestion; on Yes deletes the listed tracks, all or only the checked ones.
    void DeleteListedTracks(const QString &strQuestion, bool bCheckedOnly);
    void SetAllChecks(bool bChecked);
    [[nodiscard]] QString ApplyTrackDirOption(const QString &strTrackDir) const;

    void Dispatch(std::uint32_t nMessage);

    // The file part of the buffer handler; false when the track file could not be created.
    [[nodiscard]] bool WriteToTrack(const TWaverInAutoBuffer &buffer);
    // Ends the recording at once and tells why; the box may hold HTML.
    void EndRecording(const QString &strNotice);
    // Starts the recorder on the chosen device; false, after showing its error, when it failed.
    [[nodiscard]] bool OpenRecorder();
    void ComputeScope(const TWaverInAutoBuffer &buffer);
    [[nodiscard]] int VisibleTrackRows() const;
    void ScrollTrackRowIntoView(int nRow);

    AppWindowRegistration m_registration;
    CaptureDeviceFactory m_fnCreateDevice;
    THelpRouter m_helpRouter;
    std::vector<OpenEditor> m_vEditors;
    bool m_bClosing = false;
    int m_nStoredPanel1Height = -1;

    // Controls.
    QMenuBar *m_pTBXToolbar = nullptr;
    QMenu *m_pMenuFile = nullptr;
    QMenu *m_pMenuTools = nullptr;
    QMenu *m_pMenuHelp = nullptr;
    QAction *m_pMenuExit = nullptr;
    QAction *m_pMenuNewTrackEditor = nullptr;
    QAction *m_pMenuOptions = nullptr;
    QAction *m_pMenuFixWavFile = nullptr;
    QAction *m_pMenuCreateBurnLog = nullptr;
    QAction *m_pMenuHelpContents = nullptr;
    QAction *m_pMenuShowTip = nullptr;
    QAction *m_pMenuWhatsThis = nullptr;
    QAction *m_pMenuCheckForUpdates = nullptr;
    QAction *m_pMenuProblemReport = nullptr;
    QAction *m_pMenuFerrovaleworksWebSite = nullptr;
    QAction *m_pMenuAbout = nullptr;
    QSplitter *m_pGlSplitter1 = nullptr;
    QWidget *m_pPanel1 = nullptr;
    QWidget *m_pPanel5 = nullptr;
    QGroupBox *m_pGlGroupBox1 = nullptr;
    QComboBox *m_pCbxAudioDevices = nullptr;
    QComboBox *m_pCbxAudioSources = nullptr;
    QSlider *m_pInputLevel = nullptr;
    QLabel *m_pLblLevelValue = nullptr;
    QCheckBox *m_pCkbAutoSetLevel = nullptr;
    TBufferPaint *m_pScope = nullptr;
    QGroupBox *m_pGlGroupBox2 = nullptr;
    QToolBar *m_pTBXToolbar4 = nullptr;
    QTableView *m_pGridFiles = nullptr;
    TTrackListModel *m_pTrackList = nullptr;
    QScrollBar *m_pScrollFiles = nullptr;
    QLabel *m_pHtmlLabel = nullptr;
    QMenu *m_pGridFilePopUpMenu = nullptr;
    QStatusBar *m_pStatusBar = nullptr;
    QLabel *m_pStatusText = nullptr;
    QTimer *m_pUpdateTimer = nullptr;

    // Actions.
    QAction *m_pActToggleRecord = nullptr;
    QAction *m_pActPauseRecord = nullptr;
    QAction *m_pActPlay = nullptr;
    QAction *m_pActEdit = nullptr;
    QAction *m_pActDelete = nullptr;
    QAction *m_pActDeleteChecked = nullptr;
    QAction *m_pActDeleteAll = nullptr;
    QAction *m_pActCheckAll = nullptr;
    QAction *m_pActUncheckAll = nullptr;
    QAction *m_pActRename = nullptr;
    QAction *m_pActImportTrack = nullptr;
    QAction *m_pActExportTrack = nullptr;
    QAction *m_pActBurn = nullptr;
    QAction *m_pActPrepForMenuCapture = nullptr;

    // The window's state, shared by the device, recording, scope, track-list and command code.
    std::vector<std::wstring> m_vDeviceNames; // index = position in cbxAudioDevices
    std::vector<std::wstring> m_vSourceNames; // index = position in cbxAudioSources
    QString m_strTrackDir;
    QString m_strImportTrackInitDir;
    std::vector<std::int16_t> m_vScopeMax;
    std::vector<std::int16_t> m_vScopeMin;
    std::int64_t m_nBytesWritten = 0; // size of the file being recorded, header included
    QString m_strRecordingName; // "Track", three digits, ".wav"; empty when not recording
    std::uint32_t m_dwLastTimerTick = 0; // millisecond tick of the last UpdateTimerTimer
    bool m_bRecording = false;
    bool m_bPaused = false;
    int m_nTargetPercent = 90;
    std::int64_t m_nTimerRuns = 0;
    std::map<QString, TrackInfo> m_mapTracks;
    int m_nCheckedCount = 0;
    std::int64_t m_nCheckedSeconds = 0;
    std::int64_t m_nCheckedBytes = 0;
    bool m_bLevelHeld = false; // the left button is down on InputLevel
    bool m_bTipPending = true; // the start-up tip has not been offered yet
    bool m_bCaptureLayout = false;
    TWaverInPtr m_pWaverIn;

    // The track file being written, kept by OnWaverInBufferReady across its calls.
    TRecordingFile m_recordingFile;
    bool m_bUpdatingTrackList = false;
    Player *m_pTrackPlayerOutput = nullptr; // null: the system's sound output
};
