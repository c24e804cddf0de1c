#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolBar;

// Asks for the format, its settings and the file name of an export, and runs the export after
// the dialog has closed with OK. The format page, the folder and the settings of the last
// accepted export are kept in the section "ExportTrackSettings". "OK" gives 1 once the name is
// valid and any overwrite confirmed; "Cancel", Esc and the window's close give 2 and store
// nothing. User-interface thread only.
class TExportTrackDlg : public QDialog
{
    Q_OBJECT

public:
    // strTrackPath: the sound the name is proposed from, and the one exported when RunExport
    // is given none; empty for a sound never saved.
    TExportTrackDlg(QWidget *pOwner, const QString &strTrackPath);

    // Exports strTrackPath (the constructor's path when empty) to the chosen file with one task
    // in a progress dialog owned by this dialog's owner. A failure or a Cancel is followed by
    // "Unable to export the file."; true when the export succeeded.
    bool RunExport(const QString &strTrackPath);

    // The proposed name: the edit's name, or the initial folder with the track's file name or
    // "ExportedTrack.wav", its extension that of the active page.
    void UpdateSaveAsFile();
    void OKClick();
    void reject() override;

    [[nodiscard]] QToolBar *TBFileNameToExport() const { return m_pBar; }
    [[nodiscard]] QLabel *labelTrack() const { return m_pLabelTrack; }
    [[nodiscard]] QTabWidget *PageControl() const { return m_pPageControl; }
    [[nodiscard]] QRadioButton *ckbWavStereo() const { return m_pWavStereo; }
    [[nodiscard]] QRadioButton *ckbWavMono() const { return m_pWavMono; }
    [[nodiscard]] QComboBox *WavSampleRate() const { return m_pWavSampleRate; }
    [[nodiscard]] QComboBox *WavBitsPerSample() const { return m_pWavBits; }
    [[nodiscard]] QRadioButton *ckbMp3Stereo() const { return m_pMp3Stereo; }
    [[nodiscard]] QRadioButton *ckbMp3Mono() const { return m_pMp3Mono; }
    [[nodiscard]] QComboBox *Mp3BitRate() const { return m_pMp3BitRate; }
    [[nodiscard]] QRadioButton *ckbOggStereo() const { return m_pOggStereo; }
    [[nodiscard]] QRadioButton *ckbOggMono() const { return m_pOggMono; }
    [[nodiscard]] QSpinBox *spinOggQuality() const { return m_pSpinOggQuality; }
    [[nodiscard]] QSlider *sliderOggQuality() const { return m_pSliderOggQuality; }
    [[nodiscard]] QLineEdit *editSaveAsFile() const { return m_pEditSaveAsFile; }
    [[nodiscard]] QPushButton *Browse() const { return m_pBrowse; }
    [[nodiscard]] QPushButton *OK() const { return m_pOK; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

private:
    QWidget *NewWavPage();
    QWidget *NewMp3Page();
    QWidget *NewOggPage();
    void RestoreState();
    void StoreState() const;
    void editSaveAsFileBrowse();
    void spinOggQualityValueChange(int nValue);
    void sliderOggQualityChange(int nPosition);

    QString m_strTrackPath;
    QString m_strInitialDir;
    bool m_bSettingSlider = false;
    bool m_bSettingSpin = false;

    QToolBar *m_pBar = nullptr;
    QLabel *m_pLabelTrack = nullptr;
    QTabWidget *m_pPageControl = nullptr;
    QRadioButton *m_pWavStereo = nullptr;
    QRadioButton *m_pWavMono = nullptr;
    QComboBox *m_pWavSampleRate = nullptr;
    QComboBox *m_pWavBits = nullptr;
    QRadioButton *m_pMp3Stereo = nullptr;
    QRadioButton *m_pMp3Mono = nullptr;
    QComboBox *m_pMp3BitRate = nullptr;
    QRadioButton *m_pOggStereo = nullptr;
    QRadioButton *m_pOggMono = nullptr;
    QSpinBox *m_pSpinOggQuality = nullptr;
    QSlider *m_pSliderOggQuality = nullptr;
    QLineEdit *m_pEditSaveAsFile = nullptr;
    QPushButton *m_pBrowse = nullptr;
    QPushButton *m_pOK = nullptr;
    QPushButton *m_pCancel = nullptr;
};
