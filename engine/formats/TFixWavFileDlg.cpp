/*
 * Lets the user pick a WAV file and rewrite its header in place. Browse puts the chosen path in
 * the file label, which is the only record of the file: RepairClick reads that text back, takes
 * rate, channels and bits from the default values or the custom controls, and hands them to the
 * static WriteHeader, which works on the file alone. UpdateControls enables the custom group only
 * while "Apply custom parameters" is checked. It runs after construction, after each toggle and
 * after each browse. While the label is empty, Repair shows a notification and leaves the dialog
 * open.
 */
#include "engine/formats/TFixWavFileDlg.h"

#include "engine/base/FileStream.h"
#include "engine/base/FormFace.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/wave/WaveFileUtils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace {

// The result done() is given once Repair has an existing file, whatever WriteHeader reported.
constexpr int s_nRepairedResult = 1;
constexpr int s_nHelpContext = 1000;
// The values named in the default option's text, and the fallbacks when a custom field holds no
// positive number.
constexpr std::int32_t s_nDefaultRate = 44100;
constexpr std::int32_t s_nDefaultBits = 16;

QString Notification()
{
    return QStringLiteral("Notification");
}

// The list's text as a number; the default when it is none. A rate or a sample size of 0 or less
// would describe no sound at all, so those fall back to the default as well.
std::int32_t PositiveNumber(const QComboBox &list, std::int32_t nDefault)
{
    // toInt fails on text that is not a whole number, such as "44.1k" typed into the editable rate
    // list, and bOk then stays false.
    bool bOk = false;
    const int nValue = list.currentText().toInt(&bOk);
    return bOk && nValue > 0 ? nValue : nDefault;
}

} // namespace

TFixWavFileDlg::TFixWavFileDlg(QWidget *pOwner)
    : QDialog(pOwner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FixWavFileDlg"));
    setWindowTitle(QStringLiteral("Repair Wav File Header"));
    // Read by the program's F1 handling.
    setProperty("HelpContext", s_nHelpContext);
    FormFace::ApplyFormFace(this);

    m_pBrowse = new QPushButton(QStringLiteral("Browse For Wav File..."), this);
    m_pBrowse->setObjectName(QStringLiteral("Browse"));
    // Only Repair is the default button, so Enter in the rate field presses Repair rather than
    // Browse or Cancel.
    m_pBrowse->setAutoDefault(false);
    auto *pFileLabel = new QLabel(QStringLiteral("File to Fix: "), this);
    m_pLabelFileToFix = new QLabel(this);
    m_pLabelFileToFix->setObjectName(QStringLiteral("labelFileToFix"));
    // Plain text, so a path containing '<' or '&' is shown as it is and read back unchanged by
    // RepairClick.
    m_pLabelFileToFix->setTextFormat(Qt::PlainText);

    m_pCkbDefaultParams = new QRadioButton(
        QStringLiteral("Apply default parameters (44.1 KHz, 16 bps, stereo)"), this);
    m_pCkbDefaultParams->setObjectName(QStringLiteral("ckbDefaultParams"));
    m_pCkbCustomParams = new QRadioButton(QStringLiteral("Apply custom parameters"), this);
    m_pCkbCustomParams->setObjectName(QStringLiteral("ckbCustomParams"));
    // With both buttons in one exclusive group, checking one unchecks the other, so a single
    // toggled connection on the default button follows both.
    auto *pParamsGroup = new QButtonGroup(this);
    pParamsGroup->addButton(m_pCkbDefaultParams);
    pParamsGroup->addButton(m_pCkbCustomParams);
    m_pCkbDefaultParams->setChecked(true);

    auto *pCustomBox = new QGroupBox(this);
    m_pCkbWavStereo = new QRadioButton(QStringLiteral("Stereo"), pCustomBox);
    m_pCkbWavStereo->setObjectName(QStringLiteral("ckbWavStereo"));
    m_pCkbWavMono = new QRadioButton(QStringLiteral("Mono"), pCustomBox);
    m_pCkbWavMono->setObjectName(QStringLiteral("ckbWavMono"));
    auto *pChannelsGroup = new QButtonGroup(this);
    pChannelsGroup->addButton(m_pCkbWavStereo);
    pChannelsGroup->addButton(m_pCkbWavMono);
    m_pCkbWavStereo->setChecked(true);
    m_pLabelSampleRate = new QLabel(QStringLiteral("Sample Rate: "), pCustomBox);
    m_pWavSampleRate = new QComboBox(pCustomBox);
    m_pWavSampleRate->setObjectName(QStringLiteral("WavSampleRate"));
    // Editable so any rate can be typed; NoInsert keeps typed values out of the list, but the edit
    // text is still what PositiveNumber reads.
    m_pWavSampleRate->setEditable(true);
    m_pWavSampleRate->setInsertPolicy(QComboBox::NoInsert);
    m_pWavSampleRate->addItems(
        { QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("32000"),
            QStringLiteral("22050"), QStringLiteral("24000"), QStringLiteral("16000"),
            QStringLiteral("11025"), QStringLiteral("12000"), QStringLiteral("8000") });
    m_pWavSampleRate->setCurrentText(QStringLiteral("44100"));
    m_pLabelHz = new QLabel(QStringLiteral(" Hz"), pCustomBox);
    m_pLabelBits = new QLabel(QStringLiteral("Bits Per Sample: "), pCustomBox);
    m_pWavBitsPerSample = new QComboBox(pCustomBox);
    m_pWavBitsPerSample->setObjectName(QStringLiteral("WavBitsPerSample"));
    // Not editable, so from the custom controls only 8 or 16 reaches WriteHeader.
    m_pWavBitsPerSample->addItems({ QStringLiteral("8"), QStringLiteral("16") });
    m_pWavBitsPerSample->setCurrentText(QStringLiteral("16"));

    m_pRepair = new QPushButton(QStringLiteral("Repair"), this);
    m_pRepair->setObjectName(QStringLiteral("Repair"));
    m_pRepair->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("Cancel"));
    m_pCancel->setAutoDefault(false);

    auto *pFileRow = new QHBoxLayout;
    pFileRow->addWidget(pFileLabel);
    pFileRow->addWidget(m_pLabelFileToFix, 1);
    auto *pCustomLayout = new QGridLayout(pCustomBox);
    pCustomLayout->addWidget(m_pCkbWavStereo, 0, 0);
    pCustomLayout->addWidget(m_pCkbWavMono, 0, 1);
    pCustomLayout->addWidget(m_pLabelSampleRate, 1, 0);
    pCustomLayout->addWidget(m_pWavSampleRate, 1, 1);
    pCustomLayout->addWidget(m_pLabelHz, 1, 2);
    pCustomLayout->addWidget(m_pLabelBits, 2, 0);
    pCustomLayout->addWidget(m_pWavBitsPerSample, 2, 1);
    auto *pButtonRow = new QHBoxLayout;
    pButtonRow->addStretch(1);
    pButtonRow->addWidget(m_pRepair);
    pButtonRow->addWidget(m_pCancel);
    auto *pFormLayout = new QVBoxLayout(this);
    // Fixes the window to the layout's size hint: it cannot be resized, but it grows or shrinks
    // with its contents, e.g. a long path in the label.
    pFormLayout->setSizeConstraint(QLayout::SetFixedSize);
    pFormLayout->addWidget(m_pBrowse, 0, Qt::AlignLeft);
    pFormLayout->addLayout(pFileRow);
    pFormLayout->addWidget(m_pCkbDefaultParams);
    pFormLayout->addWidget(m_pCkbCustomParams);
    pFormLayout->addWidget(pCustomBox);
    pFormLayout->addLayout(pButtonRow);

    connect(m_pBrowse, &QPushButton::clicked, this, &TFixWavFileDlg::BrowseClick);
    // toggled fires on the default button both when it is checked and when it is unchecked, so
    // choosing either option reaches UpdateControls.
    connect(m_pCkbDefaultParams, &QRadioButton::toggled, this,
        &TFixWavFileDlg::ckbDefaultParamsChangeState);
    connect(m_pRepair, &QPushButton::clicked, this, &TFixWavFileDlg::RepairClick);
    connect(m_pCancel, &QPushButton::clicked, this, &TFixWavFileDlg::reject);

    // The label starts empty, so Repair refuses until a file has been chosen.
    m_pLabelFileToFix->clear();
    // Disables the custom group, since the default option starts checked.
    UpdateControls();
}

void TFixWavFileDlg::UpdateControls()
{
    const bool bCustom = m_pCkbCustomParams->isChecked();
    for (QWidget *pControl : std::initializer_list<QWidget *> { m_pCkbWavStereo, m_pCkbWavMono,
             m_pLabelSampleRate, m_pWavSampleRate, m_pLabelHz, m_pLabelBits, m_pWavBitsPerSample })
        pControl->setEnabled(bCustom);
}

void TFixWavFileDlg::BrowseClick()
{
    QFileDialog dialog(this, QStringLiteral("Choose a Wav file to fix"), m_strInitialDir,
        QStringLiteral("Wav Files (*.wav)"));
    dialog.setObjectName(QStringLiteral("ChooseFileToFixDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // A cancelled file dialog leaves the label, and so the file to fix, as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pLabelFileToFix->setText(dialog.selectedFiles().constFirst());
    UpdateControls();
}

void TFixWavFileDlg::ckbDefaultParamsChangeState()
{
    UpdateControls();
}

void TFixWavFileDlg::RepairClick()
{
    const QString strPath = m_pLabelFileToFix->text();
    // A file removed, or replaced by a folder, after browsing is refused here too; in both cases
    // the dialog stays open.
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        UtilFuncs::ShowNotification(this,
            QStringLiteral(
                "Select a file to repair by clicking the 'Browse For Wav File...' button."),
            Notification());
        return;
    }
    // The default option's format: 44,100 Hz, stereo, 16 bits.
    std::int32_t nRate = s_nDefaultRate;
    std::int32_t nChannels = 2;
    std::int32_t nBits = s_nDefaultBits;
    if (m_pCkbCustomParams->isChecked()) {
        nRate = PositiveNumber(*m_pWavSampleRate, s_nDefaultRate);
        nChannels = m_pCkbWavStereo->isChecked() ? 2 : 1;
        nBits = PositiveNumber(*m_pWavBitsPerSample, s_nDefaultBits);
    }
    switch (WriteHeader(strPath, nRate, nChannels, nBits)) {
    case RepairResult::Repaired:
        break;
    case RepairResult::Failed:
        UtilFuncs::ShowNotification(this,
            QStringLiteral("Error: Unable to open the file.<br>"
                           "Make sure the file is not open in another application."),
            Notification());
        break;
    case RepairResult::TooLarge:
        UtilFuncs::ShowNotification(this,
            QStringLiteral("The file is too large for a WAV header (4 GB).<br>"
                           "Nothing was changed."),
            Notification());
        break;
    }
    // Reached after a notification for Failed or TooLarge as well as after Repaired.
    done(s_nRepairedResult);
}

TFixWavFileDlg::RepairResult TFixWavFileDlg::WriteHeader(
    const QString &strPath, std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits)
{
    // Opened for writing without emptying: only the header's bytes are ever written.
    const std::unique_ptr<FileStream> pStream =
        FileStream::Open(QFile::encodeName(strPath).toStdString(), FileStream::Mode::ReadWrite);
    if (!pStream)
        return RepairResult::Failed;
    // A FileStreamError from the size query or the header write ends as Failed.
    try {
        const std::int64_t nHeaderSize = WaveFileUtils::GetWavHeaderSize();
        const std::int64_t nDataBytes = pStream->Size() - nHeaderSize;
        // A shorter file holds no room for a header, and writing one would lengthen it.
        if (nDataBytes < 0)
            return RepairResult::Failed;
        // Frames come from the bytes after the header: 1,001 such bytes in stereo at 16 bits give
        // 1,001 / 2 = 500, then / 2 = 250 frames, so the trailing byte is left uncounted. At 8
        // bits the division by 2 is skipped.
        std::int64_t nFrames = nDataBytes / nChannels;
        if (nBits == 16)
            nFrames /= 2;
        // The RIFF size, the largest of the header's 32-bit fields, counts all but the file's
        // first 8 bytes. Were it to wrap, readers would stop early: the file is left as it is.
        const std::int64_t nSoundBytes = nFrames * nChannels * (nBits / 8);
        // With a 44-byte header the RIFF size is nSoundBytes + 36, so 4,294,967,259 sound bytes is
        // the most that passes.
        if (nSoundBytes + nHeaderSize - 8 > std::numeric_limits<std::uint32_t>::max())
            return RepairResult::TooLarge;
        // Frames, not bytes, are passed, so bytes past the last whole frame stay in the file but
        // outside the counted sound.
        WaveFileUtils::WriteWavHeader(*pStream, nHeaderSize, nFrames, nRate, nChannels, nBits);
    } catch (const FileStreamError &) {
        return RepairResult::Failed;
    }
    return RepairResult::Repaired;
}

void TFixWavFileDlg::reject()
{
    // Overridden so that Cancel, Esc and the window's close all give ModalResult::Cancel instead
    // of QDialog's Rejected.
    done(ModalResult::Cancel);
}
