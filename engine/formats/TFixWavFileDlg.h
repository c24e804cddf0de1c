#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Writes a canonical 44-byte PCM header over the start of a WAV file whose header is missing or
// wrong, with the frame count worked out from the file's size, in the track format or a format
// the user chooses. The sound bytes after the header and the file's length are never changed;
// a file shorter than a header, or one with more sound than the header's 32-bit sizes can count,
// is refused and left as it is. "Repair" ends the dialog with 1 once a file was
// chosen (whatever the outcome, which a "Notification" box reports on failure); "Cancel", Esc
// and the window's close give 2. User-interface thread only.
class TFixWavFileDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TFixWavFileDlg(QWidget *pOwner);

    // The folder in which "Browse For Wav File..." starts.
    void SetInitialDir(const QString &strInitialDir) { m_strInitialDir = strInitialDir; }
    [[nodiscard]] const QString &InitialDir() const { return m_strInitialDir; }

    void UpdateControls();
    void BrowseClick();
    void ckbDefaultParamsChangeState();
    void RepairClick();
    void reject() override;

    [[nodiscard]] QPushButton *Browse() const { return m_pBrowse; }
    [[nodiscard]] QLabel *labelFileToFix() const { return m_pLabelFileToFix; }
    [[nodiscard]] QRadioButton *ckbDefaultParams() const { return m_pCkbDefaultParams; }
    [[nodiscard]] QRadioButton *ckbCustomParams() const { return m_pCkbCustomParams; }
    [[nodiscard]] QRadioButton *ckbWavStereo() const { return m_pCkbWavStereo; }
    [[nodiscard]] QRadioButton *ckbWavMono() const { return m_pCkbWavMono; }
    [[nodiscard]] QComboBox *WavSampleRate() const { return m_pWavSampleRate; }
    [[nodiscard]] QComboBox *WavBitsPerSample() const { return m_pWavBitsPerSample; }
    [[nodiscard]] QPushButton *Repair() const { return m_pRepair; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

private:
    enum class RepairResult
    {
        Repaired,
        Failed, // the file cannot be opened, is shorter than a header or cannot be written
        TooLarge, // its sound would wrap the header's sizes; nothing was written
    };

    // The header over the file's first 44 bytes.
    [[nodiscard]] static RepairResult WriteHeader(
        const QString &strPath, std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits);

    QString m_strInitialDir;
    QPushButton *m_pBrowse = nullptr;
    QLabel *m_pLabelFileToFix = nullptr;
    QRadioButton *m_pCkbDefaultParams = nullptr;
    QRadioButton *m_pCkbCustomParams = nullptr;
    QRadioButton *m_pCkbWavStereo = nullptr;
    QRadioButton *m_pCkbWavMono = nullptr;
    QLabel *m_pLabelSampleRate = nullptr;
    QComboBox *m_pWavSampleRate = nullptr;
    QLabel *m_pLabelHz = nullptr;
    QLabel *m_pLabelBits = nullptr;
    QComboBox *m_pWavBitsPerSample = nullptr;
    QPushButton *m_pRepair = nullptr;
    QPushButton *m_pCancel = nullptr;
};
