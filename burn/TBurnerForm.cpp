/*
 * Builds and runs the burn dialog. The constructor lays out the controls, lists the recorders of
 * the default method and reads the speeds for the selected one. Only then does it connect the
 * method, device and speed handlers and restore the saved choices, so restoring takes the same
 * refill paths a user click takes. Burn CD refreshes the list, locks the controls and hands the
 * job to TRunBurnAudioCdFromTracks with the shared status object. The job reports back through
 * custom events to the registered window handle, and these drive the caption, track counter,
 * progress bar and memo until the job-end event unlocks the dialog.
 */
#include "burn/TBurnerForm.h"

#include "burn/CdRecorders.h"
#include "burn/TRunBurnAudioCdFromTracks.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsHelp.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZLog.h"
#include "platform/settings/ComponentStateStore.h"
#include "platform/ui/AppMessageIds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// These index into the state captions; these two states are the ones that show the track counter
// and progress bar.
constexpr std::uint8_t s_byStateAddingTracks = 3;
constexpr std::uint8_t s_byStateBurning = 4;

constexpr int s_nHelpContext = 500;

// Keys under which the dialog's choices are stored; RestoreSettings reads each one and
// SaveSettings writes it.
const QString s_strSection = QStringLiteral("BurnCDSettings");
const QString s_strDevicesText = QStringLiteral("cbCDRDevices.Text");
const QString s_strUseImapi = QStringLiteral("ckbUseIMAPI.Checked");
const QString s_strUseMmc = QStringLiteral("ckbUseMMC.Checked");
const QString s_strUseMaxSpeed = QStringLiteral("ckbUseMaxSpeed.Checked");
const QString s_strLimitSpeed = QStringLiteral("ckbLimitSpeed.Checked");
const QString s_strSpeedText = QStringLiteral("cbWritingSpeed.Text");

// The hourglass while the recorders are asked, however the fill ends.
class WaitCursor
{
public:
    // The override is pushed on construction and popped on destruction, so the cursor is restored
    // even when the listing throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A radio button named like its stored setting key, with its hint as tooltip; the button groups in
// CreateControls make each pair exclusive.
QRadioButton *NewCheck(
    QWidget *pParent, const QString &strName, const QString &strCaption, const QString &strHint)
{
    auto *pCheck = new QRadioButton(strCaption, pParent);
    pCheck->setObjectName(strName);
    pCheck->setToolTip(strHint);
    return pCheck;
}

QLabel *NewLabel(QWidget *pParent, const QString &strName, const QString &strText)
{
    auto *pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(strName);
    return pLabel;
}

} // namespace

TBurnerForm::TBurnerForm(QWidget *pOwner, std::vector<std::string> vTracks)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_registration(this)
    , m_vTracks(std::move(vTracks))
    , m_pStatus(new TOperationStatus(m_registration.handle()))
{
    CreateControls();
    // A listing that throws is logged, and the dialog still opens, possibly with an empty device
    // list.
    try {
        FillDevicesList();
        cbCDRDevicesChange();
    } catch (const std::exception &error) {
        ZLog(2, "TBurnerForm::TBurnerForm", "FillDevicesList Exception: %s", error.what());
    } catch (...) {
        ZLog(2, "TBurnerForm::TBurnerForm", "FillDevicesList Exception");
    }
    // When the remembered index was out of range the list has no selection, so the first recorder
    // is chosen here.
    if (m_pCbCDRDevices->currentIndex() < 0 && m_pCbCDRDevices->count() > 0)
        m_pCbCDRDevices->setCurrentIndex(0);
    m_pCbCDRDevices->setEnabled(!m_bBusy);
    m_pTbTrackProgress->hide();
    m_pProgressPercent->hide();
    // The handlers are connected after the first fill, so the default buttons checked in
    // CreateControls start no listing. RestoreSettings, which runs afterwards, does trigger them.
    connect(m_pCkbUseIMAPI, &QRadioButton::toggled, this, &TBurnerForm::ckbUseIMAPIChangeState);
    connect(m_pCbCDRDevices, &QComboBox::activated, this, &TBurnerForm::cbCDRDevicesChange);
    connect(
        m_pCkbUseMaxSpeed, &QRadioButton::toggled, this, &TBurnerForm::ckbUseMaxSpeedChangeState);
    UpdateControls();
    RestoreSettings();
}

TBurnerForm::~TBurnerForm()
{
    m_registration.Unregister();
    SaveSettings();
}

void TBurnerForm::CreateControls()
{
    setObjectName(QStringLiteral("BurnerForm"));
    setWindowTitle(QStringLiteral("Burn CD"));
    UtilFuncs::SetHelpContext(this, s_nHelpContext);
    FormLook::ApplyFormLook(this);

    auto *pOptions = new QGroupBox(QStringLiteral("Set Burn Options"), this);
    m_pCbCDRDevices = new QComboBox(pOptions);
    m_pCbCDRDevices->setObjectName(QStringLiteral("cbCDRDevices"));
    m_pCbCDRDevices->setMinimumWidth(230);
    m_pCbCDRDevices->view()->setMinimumWidth(200);
    m_pCkbUseIMAPI = NewCheck(pOptions, QStringLiteral("ckbUseIMAPI"), QStringLiteral("Use IMAPI"),
        QStringLiteral("IMAPI can be used by Windows XP and later"));
    m_pCkbUseMMC = NewCheck(pOptions, QStringLiteral("ckbUseMMC"), QStringLiteral("Use MMC"),
        QStringLiteral("MMC is for operating systems prior to Windows XP"));
    m_pCkbUseMaxSpeed =
        NewCheck(pOptions, QStringLiteral("ckbUseMaxSpeed"), QStringLiteral("Maximum Speed Burn"),
            QStringLiteral(
                "Select this to burn at the maximum speed of the CDR drive and inserted media"));
    m_pCkbLimitSpeed = NewCheck(pOptions, QStringLiteral("ckbLimitSpeed"),
        QStringLiteral("Set Burn Speed:"), QStringLiteral("Select this to specify a burn speed"));
    m_pCbWritingSpeed = new QComboBox(pOptions);
    m_pCbWritingSpeed->setObjectName(QStringLiteral("cbWritingSpeed"));
    m_pCbWritingSpeed->setFixedWidth(50);
    auto *pMethods = new QButtonGroup(this);
    pMethods->addButton(m_pCkbUseIMAPI);
    pMethods->addButton(m_pCkbUseMMC);
    auto *pSpeeds = new QButtonGroup(this);
    pSpeeds->addButton(m_pCkbUseMaxSpeed);
    pSpeeds->addButton(m_pCkbLimitSpeed);
    m_pCkbUseIMAPI->setChecked(true);
    m_pCkbUseMaxSpeed->setChecked(true);

    auto *pOptionsLayout = new QVBoxLayout(pOptions);
    auto *pDeviceRow = new QHBoxLayout;
    pDeviceRow->addWidget(new QLabel(QStringLiteral("Destination Drive"), pOptions));
    pDeviceRow->addWidget(m_pCbCDRDevices, 1);
    pOptionsLayout->addLayout(pDeviceRow);
    auto *pChoiceRow = new QHBoxLayout;
    auto *pMethodColumn = new QVBoxLayout;
    pMethodColumn->addWidget(m_pCkbUseIMAPI);
    pMethodColumn->addWidget(m_pCkbUseMMC);
    auto *pSpeedColumn = new QVBoxLayout;
    pSpeedColumn->addWidget(m_pCkbUseMaxSpeed);
    auto *pLimitRow = new QHBoxLayout;
    pLimitRow->addWidget(m_pCkbLimitSpeed);
    pLimitRow->addWidget(m_pCbWritingSpeed);
    pSpeedColumn->addLayout(pLimitRow);
    pChoiceRow->addLayout(pMethodColumn);
    pChoiceRow->addLayout(pSpeedColumn);
    pOptionsLayout->addLayout(pChoiceRow);

    auto *pStatusGroup = new QGroupBox(QStringLiteral("Burn Status"), this);
    m_pLblBurnMode = NewLabel(pStatusGroup, QStringLiteral("lblBurnMode"), QStringLiteral("Idle"));
    m_pTbTrackProgress = new QWidget(pStatusGroup);
    m_pTbTrackProgress->setObjectName(QStringLiteral("tbTrackProgress"));
    m_pLblTrackProgress =
        NewLabel(m_pTbTrackProgress, QStringLiteral("lblTrackProgress"), QStringLiteral("0"));
    m_pLblTrackTotal =
        NewLabel(m_pTbTrackProgress, QStringLiteral("lblTrackTotal"), QStringLiteral("0"));
    auto *pTrackRow = new QHBoxLayout(m_pTbTrackProgress);
    pTrackRow->setContentsMargins(0, 0, 0, 0);
    pTrackRow->addWidget(new QLabel(QStringLiteral("Track "), m_pTbTrackProgress));
    pTrackRow->addWidget(m_pLblTrackProgress);
    pTrackRow->addWidget(new QLabel(QStringLiteral(" of "), m_pTbTrackProgress));
    pTrackRow->addWidget(m_pLblTrackTotal);
    pTrackRow->addStretch(1);
    m_pProgressPercent = new QProgressBar(pStatusGroup);
    m_pProgressPercent->setObjectName(QStringLiteral("progressPercent"));
    m_pProgressPercent->setRange(0, 100);
    m_pProgressPercent->setValue(0);
    m_pProgressPercent->setFormat(QStringLiteral("%p%"));
    m_pMsgMemo = new QPlainTextEdit(pStatusGroup);
    m_pMsgMemo->setObjectName(QStringLiteral("MsgMemo"));
    m_pMsgMemo->setReadOnly(true);
    m_pMsgMemo->setFrameShape(QFrame::NoFrame);
    m_pMsgMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette memoPalette = m_pMsgMemo->palette();
    memoPalette.setColor(QPalette::Base, Qt::white);
    m_pMsgMemo->setPalette(memoPalette);
    auto *pStatusLayout = new QVBoxLayout(pStatusGroup);
    auto *pModeRow = new QHBoxLayout;
    pModeRow->addWidget(new QLabel(QStringLiteral("Status: "), pStatusGroup));
    pModeRow->addWidget(m_pLblBurnMode, 1);
    pStatusLayout->addLayout(pModeRow);
    pStatusLayout->addWidget(m_pTbTrackProgress);
    pStatusLayout->addWidget(m_pProgressPercent);
    pStatusLayout->addWidget(m_pMsgMemo);

    m_pBurnCD = FormLook::NewButton(this, QStringLiteral("Burn CD"), QStringLiteral("BurnCD"));
    // Neither button is an auto-default, so Enter in the dialog neither starts a burn nor closes
    // it.
    m_pBurnCD->setAutoDefault(false);
    m_pClose = FormLook::NewButton(this, QStringLiteral("Close"), QStringLiteral("Close"));
    m_pClose->setAutoDefault(false);
    connect(m_pBurnCD, &QPushButton::clicked, this, &TBurnerForm::BurnCDClick);
    connect(m_pClose, &QPushButton::clicked, this, [this] { done(ModalResult::Cancel); });

    auto *pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pOptions);
    pLayout->addWidget(pStatusGroup, 1);
    pLayout->addLayout(FormLook::ButtonRow({ m_pBurnCD, m_pClose }));
    // The dialog keeps the fixed size of its layout, so showing or hiding the progress row resizes
    // it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void TBurnerForm::RestoreSettings()
{
    const ComponentStateStore store(s_strSection);
    // The method first: choosing it lists that method's recorders.
    if (store.ReadBool(s_strUseMmc, m_pCkbUseMMC->isChecked()))
        m_pCkbUseMMC->setChecked(true);
    else if (store.ReadBool(s_strUseImapi, m_pCkbUseIMAPI->isChecked())
        && m_pCkbUseIMAPI->isEnabled())
        m_pCkbUseIMAPI->setChecked(true);
    // The recorder is found by its shown name. A name that is no longer listed keeps the current
    // choice, and only a real change rereads the speed list.
    const int nDevice = m_pCbCDRDevices->findText(
        store.ReadString(s_strDevicesText, m_pCbCDRDevices->currentText()));
    if (nDevice >= 0 && nDevice != m_pCbCDRDevices->currentIndex()) {
        m_pCbCDRDevices->setCurrentIndex(nDevice);
        cbCDRDevicesChange();
    }
    // Speed mode and speed are restored after the recorder, because choosing a recorder rebuilds
    // the speed list. A stored speed that the new list lacks is ignored.
    if (store.ReadBool(s_strLimitSpeed, m_pCkbLimitSpeed->isChecked()))
        m_pCkbLimitSpeed->setChecked(true);
    else if (store.ReadBool(s_strUseMaxSpeed, m_pCkbUseMaxSpeed->isChecked()))
        m_pCkbUseMaxSpeed->setChecked(true);
    const int nSpeed = m_pCbWritingSpeed->findText(
        store.ReadString(s_strSpeedText, m_pCbWritingSpeed->currentText()));
    if (nSpeed >= 0)
        m_pCbWritingSpeed->setCurrentIndex(nSpeed);
    m_bSettingsRestored = true;
}

void TBurnerForm::SaveSettings() const
{
    // Nothing is written before RestoreSettings has run, so the constructor's defaults never
    // replace the stored choices.
    if (!m_bSettingsRestored)
        return;
    const ComponentStateStore store(s_strSection);
    // A value that cannot be stored leaves the one stored before; the dialog closes anyway.
    (void)store.WriteString(s_strDevicesText, m_pCbCDRDevices->currentText());
    (void)store.WriteBool(s_strUseImapi, m_pCkbUseIMAPI->isChecked());
    (void)store.WriteBool(s_strUseMmc, m_pCkbUseMMC->isChecked());
    (void)store.WriteBool(s_strUseMaxSpeed, m_pCkbUseMaxSpeed->isChecked());
    (void)store.WriteBool(s_strLimitSpeed, m_pCkbLimitSpeed->isChecked());
    (void)store.WriteString(s_strSpeedText, m_pCbWritingSpeed->currentText());
}

void TBurnerForm::FillDevicesList()
{
    const WaitCursor waitCursor;
    // The selected index, not the name, carries over the refill, and -1 counts as 0.
    const int nRemembered = std::max(m_pCbCDRDevices->currentIndex(), 0);
    m_deviceList.Clear();
    m_pCbCDRDevices->clear();
    bool bImapiAvailable = false;
    CdRecorders::EnumerateCdRecorders(m_deviceList, m_pCkbUseIMAPI->isChecked(), bImapiAvailable);
    // When the disc master cannot be opened, the dialog falls back to MMC for good: IMAPI is
    // relabelled and disabled, and MMC fills the list again.
    if (m_pCkbUseIMAPI->isChecked() && !bImapiAvailable) {
        m_pCkbUseIMAPI->setText(QStringLiteral("Use IMAPI (Unavailable)"));
        {
            // The switch is this fill's own: it must not start another fill.
            const QSignalBlocker imapiBlocker(m_pCkbUseIMAPI);
            const QSignalBlocker mmcBlocker(m_pCkbUseMMC);
            m_pCkbUseMMC->setChecked(true);
        }
        m_pCkbUseIMAPI->setEnabled(false);
        CdRecorders::EnumerateCdRecorders(m_deviceList, false, bImapiAvailable);
    }
    // Only named lines reach the combo box, so the combo text always maps back to a key through
    // m_deviceList.Value.
    for (const TRecorderList::Line &line : m_deviceList.Lines())
        if (!line.first.empty())
            m_pCbCDRDevices->addItem(QString::fromStdString(line.first));
    if (m_pCbCDRDevices->count() > 0)
        m_pCbCDRDevices->setCurrentIndex(nRemembered < m_pCbCDRDevices->count() ? nRemembered : -1);
}

void TBurnerForm::cbCDRDevicesChange()
{
    const std::string strDeviceId =
        m_deviceList.Value(m_pCbCDRDevices->currentText().toStdString());
    if (strDeviceId.empty())
        return;
    const std::int32_t nMaximum =
        CdRecorders::GetMaxWriteSpeed(strDeviceId, m_pCkbUseIMAPI->isChecked());
    m_pCbWritingSpeed->clear();
    // Each speed goes in at the top. For a maximum of 8 the loop adds 1, 2, 3, 4 and 6, and 8 goes
    // on top, giving 8x, 6x, 4x, 3x, 2x, 1x with 8x selected. A maximum of 0 or -1 leaves the list
    // empty.
    for (std::int32_t n = 1; n < nMaximum; n += n < 4 ? 1 : 2)
        m_pCbWritingSpeed->insertItem(0, QString::asprintf("%ix", n));
    if (nMaximum > 0)
        m_pCbWritingSpeed->insertItem(0, QString::asprintf("%ix", nMaximum));
    m_pCbWritingSpeed->setCurrentIndex(0);
}

void TBurnerForm::ckbUseIMAPIChangeState()
{
    // A method switch lists that method's recorders and rereads the speeds for the selected one.
    FillDevicesList();
    cbCDRDevicesChange();
}

void TBurnerForm::ckbUseMaxSpeedChangeState()
{
    UpdateControls();
}

void TBurnerForm::UpdateControls()
{
    // While busy every control is locked, and the speed list is also locked whenever maximum speed
    // is chosen.
    for (QWidget *pControl : std::initializer_list<QWidget *> { m_pCbCDRDevices, m_pBurnCD,
             m_pCkbUseIMAPI, m_pCkbUseMMC, m_pCkbUseMaxSpeed, m_pCkbLimitSpeed, m_pClose })
        pControl->setEnabled(!m_bBusy);
    m_pCbWritingSpeed->setEnabled(!m_bBusy && !m_pCkbUseMaxSpeed->isChecked());
}

std::int32_t TBurnerForm::GetSelectedSpeed() const
{
    if (m_pCkbUseMaxSpeed->isChecked())
        return 0;
    // The entry's trailing x is dropped, so "6x" gives 6. Empty or unreadable text gives 0, the
    // same as maximum speed.
    QString strSpeed = m_pCbWritingSpeed->currentText();
    strSpeed.chop(1);
    bool bOk = false;
    const int nSpeed = strSpeed.toInt(&bOk, 10);
    return bOk ? nSpeed : 0;
}

void TBurnerForm::BurnCDClick()
{
    // The burn goes to the recorder the user saw, found again by its name in the new list.
    const QString strChosen = m_pCbCDRDevices->currentText();
    // The list is refilled first, so a recorder removed since it was shown is refused rather than
    // burned to.
    FillDevicesList();
    const std::string strDeviceId = m_deviceList.Value(strChosen.toStdString());
    // An empty choice or a name missing from the new list stops here with a notice, before
    // anything is locked.
    if (strChosen.isEmpty() || strDeviceId.empty()) {
        UtilFuncs::ShowNotification(this, QStringLiteral("The Selected CDR drive is not ready."),
            QStringLiteral("Notification"));
        return;
    }
    // The refill may have moved the selection, so the chosen name is selected again.
    m_pCbCDRDevices->setCurrentIndex(m_pCbCDRDevices->findText(strChosen));
    m_bBusy = true;
    UpdateControls();
    m_vMemoLines.clear();
    m_pMsgMemo->clear();
    // The status object is reset with this window's handle, and the memo is cleared, before the
    // job starts, so only the new job's messages appear.
    m_pStatus->Reset(m_registration.handle());
    TRunBurnAudioCdFromTracks::Start(
        m_vTracks, GetSelectedSpeed(), m_pCkbUseIMAPI->isChecked(), strDeviceId, m_pStatus);
}

void TBurnerForm::done(int nResult)
{
    // While a job runs the dialog cannot end, whether by button, Escape or any other call.
    if (m_bBusy)
        return;
    SaveSettings();
    QDialog::done(nResult);
}

void TBurnerForm::reject()
{
    // Escape is routed through done, so it saves the choices and is refused while busy.
    if (!m_bBusy)
        done(ModalResult::Cancel);
}

void TBurnerForm::closeEvent(QCloseEvent *pEvent)
{
    if (m_bBusy) {
        pEvent->ignore();
        return;
    }
    QDialog::closeEvent(pEvent);
}

void TBurnerForm::customEvent(QEvent *pEvent)
{
    // Without a status object there is nothing to read, so every custom event is dropped.
    if (!m_pStatus)
        return;
    // Every custom event is treated as an AppMessageEvent. The burn messages only signal, and each
    // handler reads the current values from the status object.
    switch (static_cast<AppMessageEvent *>(pEvent)->message()) {
    case WM_BURN_NEW_MESSAGE:
        OnOpStatusNewMessage();
        break;
    case WM_BURN_PERCENT:
        OnOpStatusPercent();
        break;
    case WM_BURN_TRACK:
        OnOpStatusTrack();
        break;
    case WM_BURN_STATE:
        OnOpStatusState();
        break;
    case WM_BURN_JOB_ENDED:
        OnOpStatusJobEnded();
        break;
    case WM_BURN_WRITE_SPEED:
        OnOpStatusCurrentWriteSpeed();
        break;
    default:
        QDialog::customEvent(pEvent);
        break;
    }
}

void TBurnerForm::OnOpStatusNewMessage()
{
    // All queued messages are drained for each event. Each one goes on top, so the memo shows the
    // newest first, and the whole memo text is rebuilt.
    for (std::string strText = m_pStatus->PopMessage(); !strText.empty();
         strText = m_pStatus->PopMessage())
        m_vMemoLines.prepend(QString::fromStdString(strText));
    m_pMsgMemo->setPlainText(m_vMemoLines.join(QLatin1Char('\n')));
}

void TBurnerForm::OnOpStatusPercent()
{
    m_pProgressPercent->setValue(m_pStatus->GetPercent());
}

void TBurnerForm::OnOpStatusTrack()
{
    const std::int32_t nCount = m_pStatus->GetTrackCount();
    // The current track counts from 0, so it is shown plus 1 and capped at the count: index 3 of 3
    // shows "3 of 3".
    const std::int32_t nShown = std::min(m_pStatus->GetCurrentTrack() + 1, nCount);
    m_pLblTrackProgress->setText(QString::asprintf("%i", nShown));
    m_pLblTrackTotal->setText(QString::asprintf("%i", nCount));
}

void TBurnerForm::OnOpStatusState()
{
    // The counter and bar are hidden first, so only the adding and burning states show them. A
    // state beyond the captions leaves both hidden and the caption unchanged.
    m_pTbTrackProgress->hide();
    m_pProgressPercent->hide();
    const std::uint8_t byState = m_pStatus->GetState();
    static const char *const Captions[] = { "Idle", "Checking Drive", "Checking Media",
        "Adding Tracks", "Burning", "Finalizing Disc", "Ejecting", "Finished" };
    if (byState >= std::size(Captions))
        return;
    QString strCaption = QString::fromLatin1(Captions[byState]);
    // A known write speed replaces the plain burning caption: 8 gives "Burning at 8x".
    if (byState == s_byStateBurning && m_nWriteSpeed != 0)
        strCaption = QString::asprintf("Burning at %ux", m_nWriteSpeed);
    m_pLblBurnMode->setText(strCaption);
    if (byState == s_byStateAddingTracks || byState == s_byStateBurning) {
        m_pTbTrackProgress->show();
        m_pProgressPercent->show();
    }
}

void TBurnerForm::OnOpStatusJobEnded()
{
    // Only the job-end event unlocks the dialog and lets it close.
    m_bBusy = false;
    UpdateControls();
    QApplication::beep();
}

void TBurnerForm::OnOpStatusCurrentWriteSpeed()
{
    // The speed is stored before the caption is redrawn, so the burning caption shows it at once.
    m_nWriteSpeed = static_cast<std::uint32_t>(m_pStatus->GetWriteSpeed());
    OnOpStatusState();
}
