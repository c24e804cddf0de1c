/*
 * A modal dialog with WAV, MP3 and Ogg pages, each holding a Stereo/Mono choice and its own format
 * settings, above a Save As path whose extension follows the active page. The constructor builds
 * the pages, restores the last settings from the ExportTrackSettings store and fills the path; OK
 * checks the path, confirms any overwrite, stores the settings and closes. After that, RunExport
 * reads the active page's controls and runs one matching export task in a progress display. The
 * Ogg quality spin box and slider mirror each other, with two flags stopping their change handlers
 * from calling each other back.
 */
#include "engine/formats/TExportTrackDlg.h"

#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsFolders.h"
#include "engine/base/UtilFuncsHelp.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/formats/TTaskExportMp3.h"
#include "engine/formats/TTaskExportOgg.h"
#include "engine/formats/TTaskImportExportWav.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "platform/settings/ComponentStateStore.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int s_nHelpContext = 950;
// Page numbers must match the order of addTab in the constructor, because they also index
// s_formats.
constexpr int s_nWavPage = 0;
constexpr int s_nMp3Page = 1;
constexpr int s_nOggPage = 2;
// A quality of 50 reaches the Ogg task as 0.5.
constexpr int s_nDefaultQuality = 50;

const QString s_strSection = QStringLiteral("ExportTrackSettings");
const QString s_strNotification = QStringLiteral("Notification");

struct PageFormat
{
    const char *pszExtension;
    const char *pszDefaultExt;
};
// Indexed by page number. The extension with its dot is used to rename the path, and the one
// without the dot is the file dialog's default extension.
constexpr PageFormat s_formats[] = { { ".wav", "wav" }, { ".mp3", "mp3" }, { ".ogg", "ogg" } };

QString WithSlash(const QString &strFolder)
{
    return strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
}

// The folder part of a path, without a trailing slash ("/" for the root); empty when the path
// names no folder.
QString FolderOf(const QString &strPath)
{
    // For example, "/a/b.wav" gives "/a", "/b.wav" gives "/", and "b.wav" gives an empty string.
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    if (nSlash < 0)
        return QString();
    return nSlash == 0 ? QStringLiteral("/") : strPath.left(nSlash);
}

QString FileNameOf(const QString &strPath)
{
    // Without a slash, lastIndexOf returns -1, so the whole string is the name; "/a/" yields an
    // empty name.
    return strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WithExtension(const QString &strPath, const QString &strExtension)
{
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    // A dot counts as an extension only when it comes after the last slash. For example, "/a.b/c"
    // becomes "/a.b/c.wav", "/a/c.mp3" becomes "/a/c.wav", and "/a/.x" becomes "/a/.wav".
    return (nDot > nSlash ? strPath.left(nDot) : strPath) + strExtension;
}

int IntegerOr(const QString &strText, int nDefault)
{
    bool bOk = false;
    // Surrounding spaces are ignored, so " 44100 " reads as 44100, while "abc" or an empty text
    // gives nDefault.
    const int nValue = strText.trimmed().toInt(&bOk);
    return bOk ? nValue : nDefault;
}

QComboBox *NewList(QWidget *pParent, const QString &strName, const QStringList &vItems,
    const QString &strText, bool bEditable)
{
    auto *pList = new QComboBox(pParent);
    pList->setObjectName(strName);
    pList->setEditable(bEditable);
    pList->addItems(vItems);
    // On a read-only list, setCurrentText selects only an existing entry; on an editable one it
    // sets any text.
    pList->setCurrentText(strText);
    return pList;
}

// The exclusive Stereo and Mono choices of a page, Stereo chosen.
std::pair<QRadioButton *, QRadioButton *> NewChannelChoice(
    QWidget *pPage, const QString &strFormat, QGridLayout *pLayout)
{
    auto *pStereo = new QRadioButton(QStringLiteral("Stereo"), pPage);
    // Object names such as "ckbWavStereo" also serve as the keys under which the choices are
    // stored.
    pStereo->setObjectName(QStringLiteral("ckb%1Stereo").arg(strFormat));
    pStereo->setChecked(true);
    auto *pMono = new QRadioButton(QStringLiteral("Mono"), pPage);
    pMono->setObjectName(QStringLiteral("ckb%1Mono").arg(strFormat));
    pLayout->addWidget(pStereo, 1, 0);
    pLayout->addWidget(pMono, 1, 1);
    return { pStereo, pMono };
}

QGridLayout *NewPageLayout(QWidget *pPage, const QString &strTitle)
{
    auto *pLayout = new QGridLayout(pPage);
    pLayout->addWidget(new QLabel(strTitle, pPage), 0, 0, 1, 3);
    return pLayout;
}

void RestoreChannels(const ComponentStateStore &store, QRadioButton *pStereo, QRadioButton *pMono)
{
    // Mono is restored only when its stored value is true and Stereo's is false; both true or both
    // false fall back to Stereo.
    const bool bStereo = store.ReadBool(pStereo->objectName() + QStringLiteral(".Checked"), true);
    const bool bMono = store.ReadBool(pMono->objectName() + QStringLiteral(".Checked"), !bStereo);
    (bMono && !bStereo ? pMono : pStereo)->setChecked(true);
}

void RestoreListText(const ComponentStateStore &store, QComboBox *pList)
{
    const QString strText =
        store.ReadString(pList->objectName() + QStringLiteral(".Text"), pList->currentText());
    // A read-only list keeps its text unless the stored one is among its entries.
    if (pList->isEditable() || pList->findText(strText) >= 0)
        pList->setCurrentText(strText);
}

} // namespace

TExportTrackDlg::TExportTrackDlg(QWidget *pOwner, const QString &strTrackPath)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_strTrackPath(strTrackPath)
{
    setObjectName(QStringLiteral("ExportTrackDlg"));
    setWindowTitle(QStringLiteral("Export Track"));
    FormLook::ApplyFormLook(this);
    UtilFuncs::SetHelpContext(this, s_nHelpContext);

    m_pBar = new QToolBar(this);
    m_pBar->setObjectName(QStringLiteral("TBFileNameToExport"));
    m_pBar->addWidget(new QLabel(QStringLiteral("Exporting: "), m_pBar));
    m_pLabelTrack = new QLabel(FileNameOf(strTrackPath), m_pBar);
    m_pLabelTrack->setObjectName(QStringLiteral("labelTrack"));
    m_pLabelTrack->setTextFormat(Qt::PlainText);
    m_pBar->addWidget(m_pLabelTrack);
    // Without a track path, the Exporting bar is hidden.
    m_pBar->setVisible(!strTrackPath.isEmpty());

    m_pPageControl = new QTabWidget(this);
    m_pPageControl->setObjectName(QStringLiteral("PageControl"));
    m_pPageControl->addTab(NewWavPage(), QStringLiteral("  WAV"));
    m_pPageControl->setTabToolTip(s_nWavPage, QStringLiteral("Export Track as Wav File"));
    m_pPageControl->addTab(NewMp3Page(), QStringLiteral("  MP3"));
    m_pPageControl->setTabToolTip(s_nMp3Page, QStringLiteral("Export Track as Mp3 File"));
    m_pPageControl->addTab(NewOggPage(), QStringLiteral("  OGG"));
    m_pPageControl->setTabToolTip(s_nOggPage, QStringLiteral("Export Track as Ogg Vorbis File"));

    m_pEditSaveAsFile = new QLineEdit(this);
    m_pEditSaveAsFile->setObjectName(QStringLiteral("editSaveAsFile"));
    m_pBrowse = FormLook::NewButton(this, QStringLiteral("..."), QStringLiteral("Browse"));
    m_pBrowse->setToolTip(QStringLiteral("Browse..."));
    // Not auto-default, so pressing Enter in the path edit triggers OK rather than Browse.
    m_pBrowse->setAutoDefault(false);
    connect(m_pBrowse, &QPushButton::clicked, this, &TExportTrackDlg::editSaveAsFileBrowse);

    m_pOK = FormLook::NewButton(this, QStringLiteral("OK"), QStringLiteral("OK"));
    m_pOK->setDefault(true);
    connect(m_pOK, &QPushButton::clicked, this, &TExportTrackDlg::OKClick);
    m_pCancel = FormLook::NewButton(this, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, &TExportTrackDlg::reject);

    auto *pFileRow = new QHBoxLayout;
    pFileRow->addWidget(new QLabel(QStringLiteral("Save As:"), this));
    pFileRow->addWidget(m_pEditSaveAsFile, 1);
    pFileRow->addWidget(m_pBrowse);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(m_pBar);
    pLayout->addWidget(m_pPageControl);
    pLayout->addLayout(pFileRow);
    pLayout->addLayout(FormLook::ButtonRow({ m_pOK, m_pCancel }));

    // RestoreState sets m_strInitialDir, which UpdateSaveAsFile needs, and restores the page
    // before currentChanged is connected. The path is therefore computed once, by the explicit
    // call that follows.
    RestoreState();
    connect(m_pPageControl, &QTabWidget::currentChanged, this, &TExportTrackDlg::UpdateSaveAsFile);
    UpdateSaveAsFile();
}

QWidget *TExportTrackDlg::NewWavPage()
{
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("SheetWav"));
    QGridLayout *pLayout = NewPageLayout(pPage, QStringLiteral("Export Track as Wav File"));
    std::tie(m_pWavStereo, m_pWavMono) = NewChannelChoice(pPage, QStringLiteral("Wav"), pLayout);
    m_pWavSampleRate = NewList(pPage, QStringLiteral("WavSampleRate"),
        { QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("32000"),
            QStringLiteral("22050"), QStringLiteral("24000"), QStringLiteral("16000"),
            QStringLiteral("11025"), QStringLiteral("12000"), QStringLiteral("8000") },
        QStringLiteral("44100"), true);
    m_pWavBits = NewList(pPage, QStringLiteral("WavBitsPerSample"),
        { QStringLiteral("8"), QStringLiteral("16") }, QStringLiteral("16"), false);
    pLayout->addWidget(new QLabel(QStringLiteral("Sample Rate: "), pPage), 2, 0);
    pLayout->addWidget(m_pWavSampleRate, 2, 1);
    pLayout->addWidget(new QLabel(QStringLiteral(" Hz"), pPage), 2, 2);
    pLayout->addWidget(new QLabel(QStringLiteral("Bits Per Sample: "), pPage), 3, 0);
    pLayout->addWidget(m_pWavBits, 3, 1);
    return pPage;
}

QWidget *TExportTrackDlg::NewMp3Page()
{
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("SheetMp3"));
    QGridLayout *pLayout = NewPageLayout(pPage, QStringLiteral("Export Track as Mp3 File"));
    std::tie(m_pMp3Stereo, m_pMp3Mono) = NewChannelChoice(pPage, QStringLiteral("Mp3"), pLayout);
    QStringList vRates;
    for (const int nRate : { 320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32 })
        vRates.append(QString::number(nRate));
    m_pMp3BitRate =
        NewList(pPage, QStringLiteral("Mp3BitRate"), vRates, QStringLiteral("128"), false);
    pLayout->addWidget(new QLabel(QStringLiteral("Bit Rate: "), pPage), 2, 0);
    pLayout->addWidget(m_pMp3BitRate, 2, 1);
    pLayout->addWidget(new QLabel(QStringLiteral(" kbps"), pPage), 2, 2);
    return pPage;
}

QWidget *TExportTrackDlg::NewOggPage()
{
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("SheetOgg"));
    QGridLayout *pLayout = NewPageLayout(pPage, QStringLiteral("Export Track as Ogg Vorbis File"));
    std::tie(m_pOggStereo, m_pOggMono) = NewChannelChoice(pPage, QStringLiteral("Ogg"), pLayout);
    m_pSpinOggQuality = new QSpinBox(pPage);
    m_pSpinOggQuality->setObjectName(QStringLiteral("spinOggQuality"));
    m_pSpinOggQuality->setRange(0, 100);
    m_pSliderOggQuality = new QSlider(Qt::Horizontal, pPage);
    m_pSliderOggQuality->setObjectName(QStringLiteral("sliderOggQuality"));
    m_pSliderOggQuality->setRange(0, 100);
    m_bSettingSlider = true;
    m_bSettingSpin = true;
    m_pSpinOggQuality->setValue(s_nDefaultQuality);
    m_pSliderOggQuality->setValue(s_nDefaultQuality);
    m_bSettingSlider = false;
    m_bSettingSpin = false;
    connect(m_pSpinOggQuality, &QSpinBox::valueChanged, this,
        &TExportTrackDlg::spinOggQualityValueChange);
    connect(m_pSliderOggQuality, &QSlider::valueChanged, this,
        &TExportTrackDlg::sliderOggQualityChange);
    pLayout->addWidget(new QLabel(QStringLiteral("Quality: "), pPage), 2, 0);
    pLayout->addWidget(m_pSpinOggQuality, 2, 1);
    pLayout->addWidget(new QLabel(QStringLiteral(" (0 to 100)"), pPage), 2, 2);
    pLayout->addWidget(m_pSliderOggQuality, 3, 0, 1, 3);
    return pPage;
}

void TExportTrackDlg::spinOggQualityValueChange(int nValue)
{
    // A spin change sets the slider with m_bSettingSlider raised. The slider's valueChanged then
    // reaches sliderOggQualityChange, which returns at once, so the two handlers do not bounce
    // values between them.
    if (m_bSettingSpin)
        return;
    m_bSettingSlider = true;
    m_pSliderOggQuality->setValue(nValue);
    m_bSettingSlider = false;
}

void TExportTrackDlg::sliderOggQualityChange(int nPosition)
{
    // The mirror image of spinOggQualityValueChange: a slider move updates the spin box, guarded
    // by m_bSettingSpin.
    if (m_bSettingSlider)
        return;
    m_bSettingSpin = true;
    m_pSpinOggQuality->setValue(nPosition);
    m_bSettingSpin = false;
}

void TExportTrackDlg::RestoreState()
{
    const ComponentStateStore store(s_strSection);
    RestoreChannels(store, m_pWavStereo, m_pWavMono);
    RestoreChannels(store, m_pMp3Stereo, m_pMp3Mono);
    RestoreChannels(store, m_pOggStereo, m_pOggMono);
    RestoreListText(store, m_pWavSampleRate);
    RestoreListText(store, m_pWavBits);
    RestoreListText(store, m_pMp3BitRate);
    // The slider is what the export reads; the spin edit follows it.
    const int nQuality = std::clamp(
        store.ReadInteger(QStringLiteral("sliderOggQuality.Position"), s_nDefaultQuality), 0, 100);
    // Setting the slider already updates the spin box through its handler; setting the spin box
    // afterwards covers the case where the slider value did not change.
    m_pSliderOggQuality->setValue(nQuality);
    m_pSpinOggQuality->setValue(nQuality);

    int nPage = store.ReadInteger(QStringLiteral("ActivePage"), s_nWavPage);
    // A stored page outside 0 to 2 opens the WAV page.
    if (nPage < s_nWavPage || nPage > s_nOggPage)
        nPage = s_nWavPage;
    m_pPageControl->setCurrentIndex(nPage);
    m_strInitialDir = store.ReadString(QStringLiteral("InitialDir"), QString());
    // With no stored folder, paths start in the user's documents folder.
    if (m_strInitialDir.isEmpty())
        m_strInitialDir = UtilFuncs::GetMyDocumentsFolder();
}

void TExportTrackDlg::StoreState() const
{
    const ComponentStateStore store(s_strSection);
    // A store that cannot be written costs the next dialog its defaults, not this export.
    for (const QRadioButton *pChoice :
        { m_pMp3Mono, m_pMp3Stereo, m_pOggMono, m_pOggStereo, m_pWavMono, m_pWavStereo })
        (void)store.WriteBool(
            pChoice->objectName() + QStringLiteral(".Checked"), pChoice->isChecked());
    (void)store.WriteInteger(
        QStringLiteral("sliderOggQuality.Position"), m_pSliderOggQuality->value());
    (void)store.WriteInteger(QStringLiteral("spinOggQuality.Value"), m_pSpinOggQuality->value());
    for (const QComboBox *pList : { m_pWavBits, m_pWavSampleRate, m_pMp3BitRate })
        (void)store.WriteString(
            pList->objectName() + QStringLiteral(".Text"), pList->currentText());
    (void)store.WriteInteger(QStringLiteral("ActivePage"), m_pPageControl->currentIndex());
    (void)store.WriteString(QStringLiteral("InitialDir"), FolderOf(m_pEditSaveAsFile->text()));
}

void TExportTrackDlg::UpdateSaveAsFile()
{
    // Text the user has entered is kept, and only its extension changes below.
    QString strName = m_pEditSaveAsFile->text();
    if (strName.isEmpty() && !m_strTrackPath.isEmpty())
        strName = WithSlash(m_strInitialDir) + FileNameOf(m_strTrackPath);
    if (strName.isEmpty())
        strName = WithSlash(m_strInitialDir) + QStringLiteral("ExportedTrack.wav");
    // The clamp keeps the s_formats index in range even when currentIndex is -1.
    const int nPage = std::clamp(m_pPageControl->currentIndex(), s_nWavPage, s_nOggPage);
    // For example, with an initial folder "/home/x", a track "/m/song.wav" and the MP3 page
    // active, the path becomes "/home/x/song.mp3".
    strName = WithExtension(strName, QString::fromLatin1(s_formats[nPage].pszExtension));
    m_pEditSaveAsFile->setText(strName);
    m_pEditSaveAsFile->setToolTip(strName);
}

void TExportTrackDlg::editSaveAsFileBrowse()
{
    const int nPage = std::clamp(m_pPageControl->currentIndex(), s_nWavPage, s_nOggPage);
    TFileDialog::Request request;
    request.kind = TFileDialog::Kind::Save;
    request.strTitle = QStringLiteral("Save Track As...");
    request.strFilter = QStringLiteral("Wav Files (*.wav)|*.wav|Mp3 Files (*.mp3)|*.mp3|"
                                       "Ogg Files (*.ogg)|*.ogg|All Files (*)|*");
    request.strDefaultExt = QString::fromLatin1(s_formats[nPage].pszDefaultExt);
    // Filter indices count from 1, so page 0 selects the Wav filter.
    request.nFilterIndex = nPage + 1;
    request.strFileName = m_pEditSaveAsFile->text();
    request.strInitialDir = FolderOf(m_pEditSaveAsFile->text());
    request.pOwner = this;
    if (const std::optional<QString> chosen = TFileDialog::Execute(request))
        m_pEditSaveAsFile->setText(*chosen);
    // This also runs after a cancelled dialog, and it puts back the active page's extension:
    // choosing "a.ogg" while on the WAV page becomes "a.wav".
    UpdateSaveAsFile();
}

void TExportTrackDlg::OKClick()
{
    const QString strName = m_pEditSaveAsFile->text();
    // A bare "song.wav" has no folder and "/a/" has no file name; both are refused.
    if (FolderOf(strName).isEmpty() || FileNameOf(strName).isEmpty()) {
        UtilFuncs::ShowNotification(this,
            QStringLiteral("Please specify a full path and file name to save as."),
            s_strNotification);
        return;
    }
    // The conversion needs a positive rate; text that is no number at all exports at 44,100.
    if (m_pPageControl->currentIndex() == s_nWavPage
        && IntegerOr(m_pWavSampleRate->currentText(), 44100) <= 0) {
        UtilFuncs::ShowNotification(
            this, QStringLiteral("Please specify a sample rate above 0 Hz."), s_strNotification);
        return;
    }
    // Only a Yes answer goes on to overwrite; the name is escaped because it is shown after a <br>
    // tag in the message.
    if (QFileInfo::exists(strName)
        && UtilFuncs::AskYesNo(this,
               QStringLiteral("Are you sure you want to overwrite the file:<br><br>")
                   + strName.toHtmlEscaped(),
               QStringLiteral("Confirm"))
            != ModalResult::Yes)
        return;
    // Settings are stored only when OK is accepted; Cancel leaves the store as it was.
    StoreState();
    done(ModalResult::Ok);
}

void TExportTrackDlg::reject()
{
    // Closing or Escape reports ModalResult::Cancel instead of QDialog's own rejected code.
    done(ModalResult::Cancel);
}

bool TExportTrackDlg::RunExport(const QString &strTrackPath)
{
    // An empty argument exports the track given to the constructor.
    const QString strSource = strTrackPath.isEmpty() ? m_strTrackPath : strTrackPath;
    TTaskDoerDisplay display(QStringLiteral("Exporting File"), parentWidget());
    // The task receives the property keys "SrcFile" and "DstFile", and the paths are stored under
    // those keys in the display's property store.
    display.GetPropStore()->SetString("SrcFile", strSource.toStdString());
    display.GetPropStore()->SetString("DstFile", m_pEditSaveAsFile->text().toStdString());
    switch (m_pPageControl->currentIndex()) {
    case s_nMp3Page:
        display.AddTask(new TTaskExportMp3("SrcFile", "DstFile",
            IntegerOr(m_pMp3BitRate->currentText(), 128), m_pMp3Stereo->isChecked()));
        break;
    case s_nOggPage:
        display.AddTask(new TTaskExportOgg("SrcFile", "DstFile",
            static_cast<float>(m_pSliderOggQuality->value() * 0.01), m_pOggStereo->isChecked()));
        break;
    // The WAV page and any other index export as WAV.
    default:
        display.AddTask(new TTaskImportExportWav("SrcFile", "DstFile",
            IntegerOr(m_pWavSampleRate->currentText(), 44100), m_pWavStereo->isChecked() ? 2 : 1,
            IntegerOr(m_pWavBits->currentText(), 16)));
        break;
    }
    // Any result other than Ok, whether a failure or a cancel, shows the notification and returns
    // false.
    if (display.Execute() == ModalResult::Ok)
        return true;
    UtilFuncs::ShowNotification(
        this, QStringLiteral("Unable to export the file."), s_strNotification);
    return false;
}
