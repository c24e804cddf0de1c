/*
 * Builds the recorder's main window: actions with window-wide short-cuts, a menu bar, an input
 * group (device and source lists, level slider, scope) and a track group (toolbar, track grid with
 * its own pop-up menu), stacked in a vertical splitter above a rich-text status bar. The
 * constructor creates the widgets first, then the capture object, help texts, folders, device
 * lists and settings, and finally starts monitoring. Two application messages arrive as custom
 * events and go through Dispatch. An application-wide event filter mirrors "What's This?" mode in
 * the Help menu and turns F1 into the help topic of the focused control. The first show applies a
 * stored panel height to the splitter.
 */
#include "app/TMainWindow.h"

#include "app/MainWindowImages.h"
#include "editor/TBufferPaint.h"
#include "editor/TTrackEditDocument.h"
#include "engine/base/FileStream.h"
#include "engine/base/FormLook.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/UtilFuncsMixer.h"
#include "engine/base/ZLog.h"
#include "platform/ui/AppMessageIds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

constexpr char s_szConstructor[] = "TMainWindow::TMainWindow";
constexpr int s_nMainWindowContext = 50;
constexpr int s_nMenuBarContext = 300;
constexpr int s_nGridPopUpContext = 325;
constexpr int s_nInputGroupContext = 400;
constexpr int s_nTrackGroupContext = 450;
constexpr QSize s_minimumSize(640, 480);
constexpr QSize s_designedSize(760, 560);
constexpr int s_nPanel1MinimumHeight = 140;
constexpr int s_nTrackGroupMinimumHeight = 150;
constexpr int s_nUpdateIntervalMs = 1000;
constexpr int s_nInitialInputLevel = 50;

// An action of the window: its short-cut works wherever the window has the focus.
QAction *NewAction(QWidget *pOwner, const QString &strName, const QString &strCaption,
    const QString &strHint, const QKeySequence &shortCut, int nImage)
{
    auto *pAction = new QAction(strCaption, pOwner);
    pAction->setObjectName(strName);
    pAction->setToolTip(strHint);
    pAction->setStatusTip(strHint);
    pAction->setShortcut(shortCut);
    // The pop-up menu lists the short-cuts too, as the desktop's users expect.
    pAction->setShortcutVisibleInContextMenu(true);
    if (nImage >= 0)
        pAction->setIcon(MainWindowImages::ButtonImage(*pOwner->style(), nImage));
    pOwner->addAction(pAction);
    return pAction;
}

QAction *NewMenuItem(QMenu *pMenu, const QString &strName, const QString &strCaption)
{
    QAction *pItem = pMenu->addAction(strCaption);
    pItem->setObjectName(strName);
    return pItem;
}

} // namespace

// Only the name is set here; the other fields keep the values given with their declaration.
TMainWindow::TrackInfo::TrackInfo(QString strTrackName)
    : strName(std::move(strTrackName))
{ }

bool TMainWindow::TrackInfo::operator==(const TrackInfo &other) const
{
    // Equal only when all four fields match, the check state included.
    return strName == other.strName && bChecked == other.bChecked && nBytes == other.nBytes
        && nSeconds == other.nSeconds;
}

TMainWindow::TMainWindow(CaptureDeviceFactory fnCreateDevice, QWidget *pOwner)
    : QMainWindow(pOwner)
    , m_registration(this)
    , m_fnCreateDevice(std::move(fnCreateDevice))
    , m_helpRouter(THelpRouter::ProgramHelpFolder())
{
    // Each ZLog call in the constructor tags a step with the constructor's name, so a log shows
    // how far construction got.
    ZLog(0, s_szConstructor, "Constructor");
    // Editors tell the main window about saved tracks through this handle.
    TTrackEditDocument::SetMainFormWindow(Handle());
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Korvantel CD Recorder and Editor"));
    FormLook::ApplyFormLook(this);
    THelpRouter::SetHelpContext(this, s_nMainWindowContext);
    setMinimumSize(s_minimumSize);
    // Actions come first: CreateTrackGroup puts them on its toolbar and pop-up menu.
    CreateActions();
    CreateMenus();
    CreateInputGroup();
    CreateTrackGroup();
    // Both panels must already exist: the input and track groups create m_pPanel1 and m_pPanel5.
    m_pGlSplitter1 = new QSplitter(Qt::Vertical, this);
    m_pGlSplitter1->setObjectName(QStringLiteral("glSplitter1"));
    m_pGlSplitter1->setChildrenCollapsible(false);
    m_pGlSplitter1->addWidget(m_pPanel1);
    m_pGlSplitter1->addWidget(m_pPanel5);
    // When the window grows, the extra height goes to the track panel and the input panel keeps
    // its size.
    m_pGlSplitter1->setStretchFactor(0, 0);
    m_pGlSplitter1->setStretchFactor(1, 1);
    connect(m_pGlSplitter1, &QSplitter::splitterMoved, this, &TMainWindow::glSplitter1Moved);
    setCentralWidget(m_pGlSplitter1);
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("StatusBar"));
    m_pStatusBar->setSizeGripEnabled(false);
    m_pStatusText = new QLabel(m_pStatusBar);
    // Rich text, so a status message may carry HTML markup; stretch 1 lets the label fill the bar.
    m_pStatusText->setTextFormat(Qt::RichText);
    m_pStatusBar->addWidget(m_pStatusText, 1);
    setStatusBar(m_pStatusBar);
    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    // The timer is only created and set to one second here; this constructor does not start it.
    m_pUpdateTimer->setInterval(s_nUpdateIntervalMs);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &TMainWindow::UpdateTimerTimer);
    // Every event of every object in the application passes through eventFilter first, which is
    // how F1 pressed in an editor window reaches this window.
    qApp->installEventFilter(this);
    RestorePanelHeight();
    // Resize comes before centring because rect() must already be the designed size. Example: an
    // available area at the origin of 1920 by 1040 has its centre at (959, 519), a 760 by 560 rect
    // has its centre at (379, 279), so the window moves to (580, 240).
    resize(s_designedSize);
    if (const QScreen *pScreen = screen())
        move(pScreen->availableGeometry().center() - rect().center());

    ZLog(0, s_szConstructor, "Constructor 1");
    (void)UtilFuncs::GetMixerIdOfWaveIn(-1);
    // Seeds the C library's rand with the current time for this run.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    m_nBytesWritten = 0;
    m_nTimerRuns = 0;
    m_bRecording = false;
    m_bPaused = false;
    m_bCaptureLayout = false;
    m_nTargetPercent = 90;
    m_bTipPending = true;

    ZLog(0, s_szConstructor, "Constructor 2");
    // The capture object gets the same window handle the track editors were given and the device
    // factory from the caller.
    m_pWaverIn = new TWaverIn(Handle(), m_fnCreateDevice);

    ZLog(0, s_szConstructor, "Constructor 2.1");
    // The help router has already read its folder in the initialiser list, so this check and the
    // What's This texts below see its final state.
    if (!m_helpRouter.IsInstalled())
        ShowHelpMissing();
    SetWhatsThisTexts();

    ZLog(0, s_szConstructor, "CreateDir");
    // Default folders come before ReadSettings, so saved settings can replace them.
    SetDefaultFolders();

    ZLog(0, s_szConstructor, "Constructor 3");
    // The slider is already at 50 from CreateInputGroup, so valueChanged is not emitted and
    // InputLevelChange does not run here.
    m_pInputLevel->setValue(s_nInitialInputLevel);

    ZLog(0, s_szConstructor, "GetAudioDeviceNames");
    ListAudioDevices();
    FillSourceLines();

    ZLog(0, s_szConstructor, "Read settings");
    ReadSettings();
    // mkdir creates only the last folder of the path, so the parent must exist; a failure is
    // logged and construction goes on.
    if (!QFileInfo(m_strTrackDir).isDir() && !QDir().mkdir(m_strTrackDir))
        ZLog(2, s_szConstructor, "CreateDir Exception");

    ZLog(0, s_szConstructor, "cbxAudioSources");
    // Called directly because QComboBox::activated fires only on a user's choice, never for the
    // selection the lists were just filled with.
    cbxAudioSourcesChange();
    StartMonitoring();
    ZLog(0, s_szConstructor, "constructor end");
}

TMainWindow::~TMainWindow()
{
    // The editors' handle is cleared only while it is still this window's, so one set by another
    // window stays.
    if (TTrackEditDocument::GetMainFormWindow() == Handle())
        TTrackEditDocument::SetMainFormWindow(0);
    m_registration.Unregister();
    m_pWaverIn = nullptr;
}

void TMainWindow::CreateActions()
{
    m_pActToggleRecord =
        NewAction(this, QStringLiteral("actToggleRecord"), QStringLiteral("Record"),
            QStringLiteral("Record Track"), QKeySequence(Qt::CTRL | Qt::Key_R), 0);
    m_pActPauseRecord = NewAction(this, QStringLiteral("actPauseRecord"), QStringLiteral("Pause"),
        QStringLiteral("Pause Recording"), QKeySequence(Qt::Key_Space), 13);
    m_pActPlay = NewAction(this, QStringLiteral("actPlay"), QStringLiteral("Play"),
        QStringLiteral("Play Track"), QKeySequence(Qt::CTRL | Qt::Key_P), 7);
    m_pActEdit = NewAction(this, QStringLiteral("actEdit"), QStringLiteral("Edit"),
        QStringLiteral("Edit Track"), QKeySequence(Qt::CTRL | Qt::Key_E), 8);
    m_pActDelete = NewAction(this, QStringLiteral("actDelete"), QStringLiteral("Delete"),
        QStringLiteral("Delete Track"), QKeySequence(Qt::Key_Delete), 2);
    m_pActDeleteChecked = NewAction(this, QStringLiteral("actDeleteChecked"),
        QStringLiteral("Delete Checked"), QStringLiteral("Delete Checked"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete), 3);
    m_pActDeleteAll = NewAction(this, QStringLiteral("actDeleteAll"), QStringLiteral("Delete All"),
        QStringLiteral("Delete All"), QKeySequence(Qt::CTRL | Qt::Key_Delete), 4);
    m_pActCheckAll = NewAction(this, QStringLiteral("actCheckAll"), QStringLiteral("Check All"),
        QStringLiteral("Check All"), QKeySequence(Qt::CTRL | Qt::Key_K), 5);
    m_pActUncheckAll =
        NewAction(this, QStringLiteral("actUncheckAll"), QStringLiteral("Uncheck All"),
            QStringLiteral("Uncheck All"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_K), 6);
    m_pActRename = NewAction(this, QStringLiteral("actRename"), QStringLiteral("Rename"),
        QStringLiteral("Rename Track"), QKeySequence(Qt::CTRL | Qt::Key_N), 12);
    m_pActImportTrack = NewAction(this, QStringLiteral("actImportTrack"), QStringLiteral("Import"),
        QStringLiteral("Import Track"), QKeySequence(Qt::CTRL | Qt::Key_I), 10);
    m_pActExportTrack = NewAction(this, QStringLiteral("actExportTrack"), QStringLiteral("Export"),
        QStringLiteral("Export Track"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I), 11);
    m_pActBurn = NewAction(this, QStringLiteral("actBurn"), QStringLiteral("Burn"),
        QStringLiteral("Burn CD"), QKeySequence(Qt::CTRL | Qt::Key_B), 9);
    m_pActPrepForMenuCapture = NewAction(this, QStringLiteral("actPrepForMenuCapture"),
        QStringLiteral("actPrepForMenuCapture"), QString(),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_P), -1);
    connect(m_pActToggleRecord, &QAction::triggered, this, &TMainWindow::actToggleRecordExecute);
    connect(m_pActPauseRecord, &QAction::triggered, this, &TMainWindow::actPauseRecordExecute);
    connect(m_pActEdit, &QAction::triggered, this, &TMainWindow::actEditExecute);
    connect(m_pActPlay, &QAction::triggered, this, &TMainWindow::actPlayExecute);
    connect(m_pActDelete, &QAction::triggered, this, &TMainWindow::actDeleteExecute);
    connect(m_pActDeleteChecked, &QAction::triggered, this, &TMainWindow::actDeleteCheckedExecute);
    connect(m_pActDeleteAll, &QAction::triggered, this, &TMainWindow::actDeleteAllExecute);
    connect(m_pActCheckAll, &QAction::triggered, this, &TMainWindow::actCheckAllExecute);
    connect(m_pActUncheckAll, &QAction::triggered, this, &TMainWindow::actUncheckAllExecute);
    connect(m_pActRename, &QAction::triggered, this, &TMainWindow::actRenameExecute);
    connect(m_pActImportTrack, &QAction::triggered, this, &TMainWindow::actImportTrackExecute);
    connect(m_pActPrepForMenuCapture, &QAction::triggered, this,
        &TMainWindow::actPrepForMenuCaptureExecute);
    connect(m_pActBurn, &QAction::triggered, this, &TMainWindow::actBurnExecute);
    connect(m_pActExportTrack, &QAction::triggered, this, &TMainWindow::actExportTrackExecute);
}

void TMainWindow::CreateMenus()
{
    m_pTBXToolbar = new QMenuBar(this);
    m_pTBXToolbar->setObjectName(QStringLiteral("TBXToolbar"));
    THelpRouter::SetHelpContext(m_pTBXToolbar, s_nMenuBarContext);
    setMenuBar(m_pTBXToolbar);

    m_pMenuFile = m_pTBXToolbar->addMenu(QStringLiteral("File"));
    m_pMenuExit = NewMenuItem(m_pMenuFile, QStringLiteral("menuExit"), QStringLiteral("Exit"));
    connect(m_pMenuExit, &QAction::triggered, this, &TMainWindow::menuExitClick);

    m_pMenuTools = m_pTBXToolbar->addMenu(QStringLiteral("Tools"));
    m_pMenuNewTrackEditor = NewMenuItem(
        m_pMenuTools, QStringLiteral("menuNewTrackEditor"), QStringLiteral("Track Editor"));
    connect(
        m_pMenuNewTrackEditor, &QAction::triggered, this, &TMainWindow::menuNewTrackEditorClick);
    m_pMenuOptions =
        NewMenuItem(m_pMenuTools, QStringLiteral("menuOptions"), QStringLiteral("Options..."));
    connect(m_pMenuOptions, &QAction::triggered, this, &TMainWindow::menuOptionsClick);
    m_pMenuFixWavFile = NewMenuItem(m_pMenuTools, QStringLiteral("menuFixWavFile"),
        QStringLiteral("Repair Wav File Header..."));
    connect(m_pMenuFixWavFile, &QAction::triggered, this, &TMainWindow::menuFixWavFileClick);
    m_pMenuCreateBurnLog = NewMenuItem(
        m_pMenuTools, QStringLiteral("menuCreateBurnLog"), QStringLiteral("Create CD Burn Log"));
    // Hidden and checkable here; the Tools menu's aboutToShow handler runs before each showing.
    m_pMenuCreateBurnLog->setCheckable(true);
    m_pMenuCreateBurnLog->setVisible(false);
    connect(m_pMenuCreateBurnLog, &QAction::triggered, this, &TMainWindow::menuCreateBurnLogClick);
    connect(m_pMenuTools, &QMenu::aboutToShow, this, &TMainWindow::menuToolsPopup);

    m_pMenuHelp = m_pTBXToolbar->addMenu(QStringLiteral("Help"));
    m_pMenuHelpContents = NewMenuItem(
        m_pMenuHelp, QStringLiteral("menuHelpContents"), QStringLiteral("Help Contents..."));
    connect(m_pMenuHelpContents, &QAction::triggered, this, &TMainWindow::menuHelpContentsClick);
    m_pMenuShowTip = NewMenuItem(
        m_pMenuHelp, QStringLiteral("menuShowTip"), QStringLiteral("Show Korvantel Tips..."));
    connect(m_pMenuShowTip, &QAction::triggered, this, &TMainWindow::menuShowTipClick);
    m_pMenuWhatsThis =
        NewMenuItem(m_pMenuHelp, QStringLiteral("menuWhatsThis"), QStringLiteral("What's This?"));
    // Checkable so eventFilter can show whether "What's This?" mode is on.
    m_pMenuWhatsThis->setCheckable(true);
    connect(m_pMenuWhatsThis, &QAction::triggered, this, &TMainWindow::menuWhatsThisButtonClick);
    m_pMenuCheckForUpdates = NewMenuItem(
        m_pMenuHelp, QStringLiteral("menuCheckForUpdates"), QStringLiteral("Check for Updates..."));
    connect(
        m_pMenuCheckForUpdates, &QAction::triggered, this, &TMainWindow::menuCheckForUpdatesClick);
    m_pMenuProblemReport = NewMenuItem(m_pMenuHelp, QStringLiteral("menuProblemReport"),
        QStringLiteral("Problem Report or Feature Request..."));
    connect(m_pMenuProblemReport, &QAction::triggered, this, &TMainWindow::menuProblemReportClick);
    m_pMenuFerrovaleworksWebSite =
        NewMenuItem(m_pMenuHelp, QStringLiteral("menuFerrovaleworksWebSite"),
            QStringLiteral("Ferrovaleworks Software Website..."));
    connect(m_pMenuFerrovaleworksWebSite, &QAction::triggered, this,
        &TMainWindow::menuFerrovaleworksWebSiteClick);
    m_pMenuAbout =
        NewMenuItem(m_pMenuHelp, QStringLiteral("menuAbout"), QStringLiteral("About..."));
    connect(m_pMenuAbout, &QAction::triggered, this, &TMainWindow::menuAboutClick);
}

void TMainWindow::CreateInputGroup()
{
    m_pPanel1 = new QWidget(this);
    m_pPanel1->setObjectName(QStringLiteral("Panel1"));
    m_pPanel1->setMinimumHeight(s_nPanel1MinimumHeight);
    m_pPanel1->setAutoFillBackground(true);
    m_pGlGroupBox1 = new QGroupBox(QStringLiteral("Select Input and Set Audio Level"), m_pPanel1);
    m_pGlGroupBox1->setObjectName(QStringLiteral("glGroupBox1"));
    THelpRouter::SetHelpContext(m_pGlGroupBox1, s_nInputGroupContext);

    m_pCbxAudioDevices = new QComboBox(m_pGlGroupBox1);
    m_pCbxAudioDevices->setObjectName(QStringLiteral("cbxAudioDevices"));
    // activated is used, not currentIndexChanged, so filling or changing the lists in code calls
    // neither handler.
    connect(m_pCbxAudioDevices, &QComboBox::activated, this, &TMainWindow::cbxAudioDevicesChange);
    m_pCbxAudioSources = new QComboBox(m_pGlGroupBox1);
    m_pCbxAudioSources->setObjectName(QStringLiteral("cbxAudioSources"));
    connect(m_pCbxAudioSources, &QComboBox::activated, this, &TMainWindow::cbxAudioSourcesChange);
    InstallNameDrawing();

    m_pInputLevel = new QSlider(Qt::Horizontal, m_pGlGroupBox1);
    m_pInputLevel->setObjectName(QStringLiteral("InputLevel"));
    m_pInputLevel->setRange(0, 100);
    m_pInputLevel->setPageStep(5);
    // Set before the connection below, so the starting value calls no handler; the label is made
    // to match by hand.
    m_pInputLevel->setValue(s_nInitialInputLevel);
    connect(m_pInputLevel, &QSlider::valueChanged, this, &TMainWindow::InputLevelChange);
    m_pLblLevelValue =
        new QLabel(QString::number(s_nInitialInputLevel) + QLatin1Char('%'), m_pGlGroupBox1);
    m_pLblLevelValue->setObjectName(QStringLiteral("lblLevelValue"));
    m_pCkbAutoSetLevel = new QCheckBox(QStringLiteral("Auto Reduce Level"), m_pGlGroupBox1);
    m_pCkbAutoSetLevel->setObjectName(QStringLiteral("ckbAutoSetLevel"));

    m_pScope = new TBufferPaint(m_pGlGroupBox1);
    m_pScope->setObjectName(QStringLiteral("Scope"));
    m_pScope->SetAutoClear(false);
    m_pScope->SetColor(Qt::black);
    // A 1 by 1 minimum lets the layout shrink the scope almost to nothing; it spans all four rows
    // of the second column, which takes all extra width.
    m_pScope->setMinimumSize(1, 1);
    InstallScope();

    auto *pLevelRow = new QHBoxLayout;
    pLevelRow->addWidget(m_pInputLevel, 1);
    pLevelRow->addWidget(m_pLblLevelValue);
    auto *pGroupLayout = new QGridLayout(m_pGlGroupBox1);
    pGroupLayout->addWidget(m_pCbxAudioDevices, 0, 0);
    pGroupLayout->addWidget(m_pCbxAudioSources, 1, 0);
    pGroupLayout->addLayout(pLevelRow, 2, 0);
    pGroupLayout->addWidget(m_pCkbAutoSetLevel, 3, 0);
    pGroupLayout->addWidget(m_pScope, 0, 1, 4, 1);
    pGroupLayout->setColumnStretch(0, 0);
    pGroupLayout->setColumnStretch(1, 1);
    auto *pPanelLayout = new QVBoxLayout(m_pPanel1);
    pPanelLayout->addWidget(m_pGlGroupBox1);
}

void TMainWindow::CreateTrackGroup()
{
    m_pPanel5 = new QWidget(this);
    m_pPanel5->setObjectName(QStringLiteral("Panel5"));
    m_pPanel5->setMinimumHeight(s_nTrackGroupMinimumHeight);
    m_pPanel5->setAutoFillBackground(true);
    m_pGlGroupBox2 = new QGroupBox(QStringLiteral("Record and Select Tracks"), m_pPanel5);
    m_pGlGroupBox2->setObjectName(QStringLiteral("glGroupBox2"));
    THelpRouter::SetHelpContext(m_pGlGroupBox2, s_nTrackGroupContext);

    m_pTBXToolbar4 = new QToolBar(m_pGlGroupBox2);
    m_pTBXToolbar4->setObjectName(QStringLiteral("TBXToolbar4"));
    m_pTBXToolbar4->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction *pAction : { m_pActToggleRecord, m_pActPauseRecord, m_pActPlay, m_pActEdit,
             m_pActDelete, m_pActImportTrack, m_pActExportTrack, m_pActRename, m_pActBurn })
        m_pTBXToolbar4->addAction(pAction);

    // Must set m_pGridFiles and m_pScrollFiles, which the lines below use.
    CreateTrackGrid();

    // Parented to the grid, so it goes when the grid goes.
    m_pGridFilePopUpMenu = new QMenu(m_pGridFiles);
    m_pGridFilePopUpMenu->setObjectName(QStringLiteral("gridFilePopUpMenu"));
    THelpRouter::SetHelpContext(m_pGridFilePopUpMenu, s_nGridPopUpContext);
    m_pGridFilePopUpMenu->addActions({ m_pActPlay, m_pActEdit, m_pActRename, m_pActExportTrack });
    m_pGridFilePopUpMenu->addSeparator();
    m_pGridFilePopUpMenu->addActions({ m_pActCheckAll, m_pActUncheckAll });
    m_pGridFilePopUpMenu->addSeparator();
    m_pGridFilePopUpMenu->addActions({ m_pActDelete, m_pActDeleteChecked, m_pActDeleteAll });
    m_pGridFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pGridFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        // The request's point is in viewport coordinates, so it is mapped from the viewport, not
        // the grid.
        m_pGridFilePopUpMenu->popup(m_pGridFiles->viewport()->mapToGlobal(point));
    });

    m_pHtmlLabel = new QLabel(m_pGlGroupBox2);
    m_pHtmlLabel->setObjectName(QStringLiteral("htmlLabel"));
    m_pHtmlLabel->setTextFormat(Qt::RichText);

    auto *pGridRow = new QHBoxLayout;
    // No spacing, so the separate scroll bar sits right against the grid.
    pGridRow->setSpacing(0);
    pGridRow->addWidget(m_pGridFiles, 1);
    pGridRow->addWidget(m_pScrollFiles);
    auto *pGroupLayout = new QVBoxLayout(m_pGlGroupBox2);
    pGroupLayout->addWidget(m_pTBXToolbar4);
    pGroupLayout->addLayout(pGridRow, 1);
    pGroupLayout->addWidget(m_pHtmlLabel);
    auto *pPanelLayout = new QVBoxLayout(m_pPanel5);
    pPanelLayout->addWidget(m_pGlGroupBox2);
}

void TMainWindow::SetWhatsThisTexts()
{
    for (QWidget *pControl : std::initializer_list<QWidget *> {
             this, m_pTBXToolbar, m_pGridFilePopUpMenu, m_pGlGroupBox1, m_pGlGroupBox2 })
        pControl->setWhatsThis(m_helpRouter.ContextPopup(THelpRouter::HelpContextOf(pControl)));
}

void TMainWindow::closeEvent(QCloseEvent *pEvent)
{
    // A close after the first accepted one is let through without asking again.
    if (m_bClosing) {
        pEvent->accept();
        return;
    }
    if (!FormCloseQuery()) {
        // The query refused, so the window stays open and nothing is torn down.
        pEvent->ignore();
        return;
    }
    // Set before FormClose so a close started during the teardown does not ask or tear down again.
    m_bClosing = true;
    FormClose();
    pEvent->accept();
    emit Closed();
}

void TMainWindow::customEvent(QEvent *pEvent)
{
    const auto nMessage = static_cast<std::uint32_t>(pEvent->type());
    // Event types are compared as numbers against the application's message ids; any other type
    // goes to the base class.
    if (nMessage == WM_WAVERIN_BUFFER || nMessage == WM_TRACKLIST_CHANGED) {
        Dispatch(nMessage);
        return;
    }
    QMainWindow::customEvent(pEvent);
}

void TMainWindow::Dispatch(std::uint32_t nMessage)
{
    if (nMessage == WM_WAVERIN_BUFFER)
        OnWaverInBufferReady();
    else if (nMessage == WM_TRACKLIST_CHANGED)
        UpdateTrackList();
}

bool TMainWindow::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // The application hears of "What's This?" mode; the menu item shows it.
    if (pEvent->type() == QEvent::EnterWhatsThisMode)
        m_pMenuWhatsThis->setChecked(true);
    else if (pEvent->type() == QEvent::LeaveWhatsThisMode)
        m_pMenuWhatsThis->setChecked(false);
    // No "What's This?" pop-up over the track grid: its own pop-up menu applies there.
    if (pEvent->type() == QEvent::WhatsThis
        && (pWatched == m_pGridFiles || pWatched == m_pGridFiles->viewport())) {
        // Accepted and consumed, so no "What's This?" pop-up appears for the grid or its viewport.
        pEvent->accept();
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(pEvent)->key() == Qt::Key_F1) {
        // F1 in this window, in one of its editors or in a window either owns opens the help topic
        // of the focused control.
        const auto *pWidget = qobject_cast<QWidget *>(pWatched);
        const QWidget *pFocus = QApplication::focusWidget() ? QApplication::focusWidget() : pWidget;
        // Walks from the focused control's window up through the windows that own it. Example: F1
        // in a dialog owned by an editor skips the dialog, matches the editor and shows the
        // focused dialog control's topic.
        for (const QWidget *pWindow = pFocus ? pFocus->window() : nullptr; pWindow;
             pWindow = pWindow->parentWidget() ? pWindow->parentWidget()->window() : nullptr) {
            if (pWindow != this && !IsEditorWindow(pWindow))
                continue;
            const int nContext = THelpRouter::HelpContextOf(pFocus);
            if (nContext != 0)
                m_helpRouter.ShowContext(nContext);
            // F1 is consumed whenever a matching window is found, even when the context is 0 and
            // no page opens; with no match it goes on to its receiver.
            return true;
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void TMainWindow::showEvent(QShowEvent *pEvent)
{
    QMainWindow::showEvent(pEvent);
    if (m_nStoredPanel1Height <= 0)
        return;
    const int nTotal = m_pGlSplitter1->height();
    // Keeps the track group at least its minimum and the input panel at least its own. Example:
    // stored 400 in a 500-pixel splitter gives min(400, max(350, 140)) = 350, so the sizes are 350
    // and 150.
    const int nPanel1 = std::min(m_nStoredPanel1Height,
        std::max(nTotal - s_nTrackGroupMinimumHeight, s_nPanel1MinimumHeight));
    m_pGlSplitter1->setSizes({ nPanel1, nTotal - nPanel1 });
    // Cleared so later shows leave the splitter as the user set it.
    m_nStoredPanel1Height = -1;
}
