#pragma once

#include "burn/TOperationStatus.h"
#include "burn/TRecorderList.h"
#include "platform/ui/AppMessage.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// The burn dialog: the user picks a recorder, the method (IMAPI or MMC) and the maximum or a
// chosen speed, presses "Burn CD" and follows the job through the burn messages of the shared
// status object. From "Burn CD" until the job-end notice every control is locked and the dialog
// refuses to close. Its choices are kept in "BurnCDSettings". User-interface thread only.
class TBurnerForm : public QDialog
{
    Q_OBJECT

public:
    // vTracks: the track paths to burn, in order.
    TBurnerForm(QWidget *pOwner, std::vector<std::string> vTracks);
    ~TBurnerForm() override;

    void BurnCDClick();
    void cbCDRDevicesChange();
    void ckbUseIMAPIChangeState();
    void ckbUseMaxSpeedChangeState();
    void FillDevicesList();
    void UpdateControls();
    // The requested speed as an x factor; 0 for the maximum.
    [[nodiscard]] std::int32_t GetSelectedSpeed() const;

    [[nodiscard]] bool IsBusy() const { return m_bBusy; }
    [[nodiscard]] const std::vector<std::string> &Tracks() const { return m_vTracks; }
    // The memo's lines, top (newest) first.
    [[nodiscard]] const QStringList &MemoLines() const { return m_vMemoLines; }

    [[nodiscard]] QComboBox *cbCDRDevices() const { return m_pCbCDRDevices; }
    [[nodiscard]] QRadioButton *ckbUseIMAPI() const { return m_pCkbUseIMAPI; }
    [[nodiscard]] QRadioButton *ckbUseMMC() const { return m_pCkbUseMMC; }
    [[nodiscard]] QRadioButton *ckbUseMaxSpeed() const { return m_pCkbUseMaxSpeed; }
    [[nodiscard]] QRadioButton *ckbLimitSpeed() const { return m_pCkbLimitSpeed; }
    [[nodiscard]] QComboBox *cbWritingSpeed() const { return m_pCbWritingSpeed; }
    [[nodiscard]] QLabel *lblBurnMode() const { return m_pLblBurnMode; }
    [[nodiscard]] QWidget *tbTrackProgress() const { return m_pTbTrackProgress; }
    [[nodiscard]] QLabel *lblTrackProgress() const { return m_pLblTrackProgress; }
    [[nodiscard]] QLabel *lblTrackTotal() const { return m_pLblTrackTotal; }
    [[nodiscard]] QProgressBar *progressPercent() const { return m_pProgressPercent; }
    [[nodiscard]] QPlainTextEdit *MsgMemo() const { return m_pMsgMemo; }
    [[nodiscard]] QPushButton *BurnCD() const { return m_pBurnCD; }
    [[nodiscard]] QPushButton *Close() const { return m_pClose; }
    [[nodiscard]] WindowHandle Handle() const { return m_registration.handle(); }
    [[nodiscard]] const TOperationStatusPtr &Status() const { return m_pStatus; }

    void done(int nResult) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void customEvent(QEvent *pEvent) override;

private:
    void CreateControls();
    void RestoreSettings();
    void SaveSettings() const;

    void OnOpStatusNewMessage();
    void OnOpStatusPercent();
    void OnOpStatusTrack();
    void OnOpStatusState();
    void OnOpStatusJobEnded();
    void OnOpStatusCurrentWriteSpeed();

    AppWindowRegistration m_registration;
    std::vector<std::string> m_vTracks;
    bool m_bBusy = false;
    TRecorderList m_deviceList;
    TOperationStatusPtr m_pStatus;
    std::uint32_t m_nWriteSpeed = 0;
    QStringList m_vMemoLines;
    bool m_bSettingsRestored = false;

    QComboBox *m_pCbCDRDevices = nullptr;
    QRadioButton *m_pCkbUseIMAPI = nullptr;
    QRadioButton *m_pCkbUseMMC = nullptr;
    QRadioButton *m_pCkbUseMaxSpeed = nullptr;
    QRadioButton *m_pCkbLimitSpeed = nullptr;
    QComboBox *m_pCbWritingSpeed = nullptr;
    QLabel *m_pLblBurnMode = nullptr;
    QWidget *m_pTbTrackProgress = nullptr;
    QLabel *m_pLblTrackProgress = nullptr;
    QLabel *m_pLblTrackTotal = nullptr;
    QProgressBar *m_pProgressPercent = nullptr;
    QPlainTextEdit *m_pMsgMemo = nullptr;
    QPushButton *m_pBurnCD = nullptr;
    QPushButton *m_pClose = nullptr;
};
