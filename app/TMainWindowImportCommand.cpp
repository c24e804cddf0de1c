// The import of a WAV, MP3 or Ogg Vorbis file as a track.

#include "app/TMainWindow.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsFileTypes.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/formats/TTaskImportExportWav.h"
#include "engine/formats/TTaskImportMp3.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TTaskDoerDisplay.h"

#include <QFile>
#include <QFileInfo>

namespace {

const std::string s_strSrcFile = "SrcFile";
const std::string s_strDstFile = "DstFile";

// The task that turns the source into a track, chosen by the source's extension alone; null
// for any other extension.
ZBaseObject *NewImportTask(const QString &strSource)
{
    if (UtilFuncs::IsWavFile(strSource))
        return new TTaskImportExportWav(s_strSrcFile, s_strDstFile, 44100, 2, 16);
    if (UtilFuncs::IsMpegFile(strSource))
        return new TTaskImportMp3(s_strSrcFile, s_strDstFile);
    if (UtilFuncs::IsOggFile(strSource))
        return new TTaskImportOgg(s_strSrcFile, s_strDstFile);
    return nullptr;
}

// The file name with ".wav" in place of its extension.
QString WavFileName(const QString &strPath)
{
    const QString strName = QFileInfo(strPath).fileName();
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    return (nDot < 0 ? strName : strName.left(nDot)) + QStringLiteral(".wav");
}

} // namespace

void TMainWindow::actImportTrackExecute()
{
    TFileDialog::Request choose;
    choose.kind = TFileDialog::Kind::Open;
    choose.strTitle = QStringLiteral("Choose an Mp3 file to import");
    choose.strDefaultExt = QStringLiteral("mp3");
    choose.strFilter = QStringLiteral(
        "Sound Files (*.wav  *.mp3  *.mp2  *.mp1  *.ogg)|*.wav;*.mp3;*.mp2;*.mp1;*.ogg|"
        "Wav Files (*.wav)|*.wav|"
        "Mp3 Files (*.mp3)|*.mp3|Ogg Files (*.ogg)|*.ogg|All Files (*.*)|*.*");
    choose.strInitialDir = m_strImportTrackInitDir;
    choose.pOwner = this;
    const std::optional<QString> source = TFileDialog::Execute(choose);
    if (!source || QFileInfo(*source).fileName().isEmpty())
        return;
    const QString strSource = *source;
    m_strImportTrackInitDir = QFileInfo(strSource).absolutePath();

    TFileDialog::Request save;
    save.kind = TFileDialog::Kind::Save;
    save.strDefaultExt = QStringLiteral("wav");
    save.strFilter = QStringLiteral("Wav Files (*.wav)|*.wav");
    save.strFileName = WavFileName(strSource);
    save.strInitialDir = m_strTrackDir;
    save.pOwner = this;
    const std::optional<QString> destination = TFileDialog::Execute(save);
    if (!destination)
        return;
    const QString strDestination = *destination;
    const QFileInfo destinationInfo(strDestination);
    if ((destinationInfo.exists() || destinationInfo.isSymLink())
        && UtilFuncs::AskYesNo(this,
               QStringLiteral("Are you sure you want to overwrite the existing file:<br><br>")
                   + strDestination.toHtmlEscaped(),
               QStringLiteral("Confirm"))
            != ModalResult::Yes)
        return;

    // The tasks refuse a destination that is the source itself, however it is named, before
    // they write anything: the file stays as it was and the import fails.
    TTaskDoerDisplay display(QStringLiteral("Import Track"), this);
    display.GetPropStore()->SetString(s_strSrcFile, QFile::encodeName(strSource).toStdString());
    display.GetPropStore()->SetString(
        s_strDstFile, QFile::encodeName(strDestination).toStdString());
    if (ZBaseObject *pTask = NewImportTask(strSource))
        display.AddTask(pTask);
    if (display.Execute() == ModalResult::Ok) {
        UpdateTrackList();
        SelectTrackRow(destinationInfo.fileName());
    } else {
        UtilFuncs::ShowNotification(
            this, QStringLiteral("Unable to import the file."), QStringLiteral("Notification"));
    }
}
