#include "editor/TTrackEditDocument.h"
#include "editor/TrackEditPaths.h"
#include "editor/ZWaver.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TFileDialog.h"
#include "engine/base/UtilFuncsFileTypes.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/formats/TTaskImportExportWav.h"
#include "engine/formats/TTaskImportMp3.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TDestinationFile.h"
#include "engine/tasks/TTaskCopyFile.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "engine/tasks/TTaskMakeTempAlias.h"
#include "engine/tasks/TTaskMakeTempFile.h"
#include "engine/tasks/TTaskReplaceFile.h"
#include "platform/ui/AppMessageIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <unistd.h>

using TrackEditPaths::DecodedPath;
using TrackEditPaths::EncodedPath;

namespace {

constexpr std::int32_t s_nTrackRate = 44100;
constexpr std::int32_t s_nTrackChannels = 2;
constexpr std::int32_t s_nTrackBits = 16;

const char *const s_pszSourceFile = "SourceFile";
const char *const s_pszSoundFile = "SoundFile";
const char *const s_pszSaveFile = "SaveFile";
const char *const s_pszAliasFile = "AliasFile";

void Notify(QWidget *pOwner, const QString &strHtml)
{
    UtilFuncs::ShowNotification(pOwner, strHtml, QStringLiteral("Notification"));
}

// The conversion task of a load, chosen by the file's extension; bAsWav: the file holds WAV
// bytes whatever its name says. It writes the chain's own temporary file, a scratch file.
void AddImportTask(TTaskDoerDisplay &dialog, const QString &strPath, bool bAsWav)
{
    constexpr TDestinationFile::Kind scratch = TDestinationFile::Kind::Scratch;
    if (bAsWav || UtilFuncs::IsWavFile(strPath))
        dialog.AddTask(new TTaskImportExportWav(s_pszSourceFile, s_pszSoundFile, s_nTrackRate,
            s_nTrackChannels, s_nTrackBits, scratch));
    else if (UtilFuncs::IsMpegFile(strPath))
        dialog.AddTask(new TTaskImportMp3(s_pszSourceFile, s_pszSoundFile, scratch));
    else if (UtilFuncs::IsOggFile(strPath))
        dialog.AddTask(new TTaskImportOgg(s_pszSourceFile, s_pszSoundFile, scratch));
}

// The name Save As proposes: the document's own, but a file that is not a WAV file is never
// offered for WAV bytes; its name gets the ".wav" extension instead.
QString ProposedSaveName(const QString &strPath)
{
    if (UtilFuncs::IsWavFile(strPath))
        return strPath;
    const QFileInfo info(strPath);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".wav"));
}

} // namespace

void TTrackEditDocument::LoadFile(const QString &strPath)
{
    LoadFileAs(strPath, TImport::ByExtension);
}

void TTrackEditDocument::LoadFileAs(const QString &strPath, TImport import)
{
    FSomeChange = false;
    m_strClosingSave.clear();
    TruncateUndo(0);
    m_pUndoList->clear();
    m_nUndoIndex = -1;
    m_strFilePath.clear();

    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        EmptyView();
    } else {
        m_pWaver->Stop();
        TTaskDoerDisplay dialog(QStringLiteral("Loading File"), window());
        const ZPropStorePtr pStore = dialog.GetPropStore();
        pStore->SetString(s_pszSourceFile, EncodedPath(strPath));
        dialog.AddTask(new TTaskMakeTempFile(s_pszSoundFile));
        AddImportTask(dialog, strPath, import == TImport::Wav);
        const int nResult = dialog.Execute();
        const QString strSound = DecodedPath(pStore->GetString(s_pszSoundFile, std::string()));
        if (nResult == ModalResult::Ok && !strSound.isEmpty()) {
            m_pUndoList->append(strSound);
            m_nUndoIndex = 0;
            m_strFilePath = strPath;
        } else {
            // The chain's own temporary file: nothing refers to it any more.
            if (!strSound.isEmpty())
                QFile::remove(strSound);
            Notify(this, QStringLiteral("Unable to load the file."));
        }
    }
    CallOnChange();
}

void TTrackEditDocument::SaveFile(bool bReload)
{
    // A document opened from an MP3 or Ogg Vorbis file would otherwise have that file replaced
    // by WAV bytes under its old name.
    if (m_strFilePath.isEmpty() || !UtilFuncs::IsWavFile(m_strFilePath)) {
        SaveFileAs(bReload);
        return;
    }
    SaveChain(m_strFilePath, bReload);
}

void TTrackEditDocument::SaveFileAs(bool bReload)
{
    TFileDialog::Request request;
    request.kind = TFileDialog::Kind::Save;
    request.strTitle = QStringLiteral("Save File As");
    request.strDefaultExt = QStringLiteral("wav");
    request.strFilter = QStringLiteral("*.wav");
    request.bOverwritePrompt = true;
    request.pOwner = this;
    if (!m_strFilePath.isEmpty()) {
        request.strFileName = ProposedSaveName(m_strFilePath);
        request.strInitialDir = QFileInfo(m_strFilePath).path();
    }
    const std::optional<QString> target = TFileDialog::Execute(request);
    if (!target)
        return;
    SaveChain(*target, bReload);
}

void TTrackEditDocument::SaveChain(const QString &strTarget, bool bReload)
{
    m_pWaver->Stop();
    auto pDialog = std::make_unique<TTaskDoerDisplay>(QStringLiteral("Saving File"), window());
    const ZPropStorePtr pStore = pDialog->GetPropStore();
    pStore->SetString(s_pszSourceFile, EncodedPath(GetCurrentSoundFile()));
    // A target that is a link goes on pointing at the saved sound: the file it names is
    // replaced, and the alias stands beside that file, as a rename cannot cross file systems.
    pStore->SetString(s_pszSaveFile, TDestinationFile::ReplacedPath(EncodedPath(strTarget)));
    // A complete copy beside the target replaces it in one rename: the target's name never
    // stands empty, not even after a crash.
    pDialog->AddTask(new TTaskMakeTempAlias(s_pszSaveFile, s_pszAliasFile));
    pDialog->AddTask(new TTaskCopyFile(s_pszSourceFile, s_pszAliasFile));
    const TTaskReplaceFilePtr pReplace = new TTaskReplaceFile(s_pszAliasFile, s_pszSaveFile);
    pDialog->AddTask(pReplace.get());
    if (pDialog->Execute() != ModalResult::Ok) {
        // The alias task claims its name by creating the file; until it has replaced the
        // target, the alias is a leftover to remove.
        const std::string alias = pStore->GetString(s_pszAliasFile, std::string());
        if (!pReplace->IsDone() && !alias.empty())
            ::unlink(alias.c_str());
        Notify(this, QStringLiteral("Unable to save the file."));
        return;
    }
    pDialog.reset();
    const TKeptView view = KeptView();
    ReloadSaved(bReload ? strTarget : QString(), view);
    if (!bReload) {
        m_strClosingSave = strTarget;
        m_closingView = view;
    }
    if (s_hMainFormWindow != 0)
        PostAppMessage(s_hMainFormWindow, WM_TRACKLIST_CHANGED, 0, 0);
}

TTrackEditDocument::TKeptView TTrackEditDocument::KeptView() const
{
    return { m_nFrameCount, m_nViewFirst, m_nViewLast, m_nCursor, m_nSelFirst, m_nSelLast };
}

void TTrackEditDocument::ReloadSaved(const QString &strPath, const TKeptView &view)
{
    // What was written is a WAV file, whatever the name it was given.
    LoadFileAs(strPath, TImport::Wav);
    // The load's own loop lets the overview of "no sound" through, which empties the view and
    // the selection; the saved sound is the one that was on screen.
    if (!GetCurrentSoundFile().isEmpty()) {
        m_nFrameCount = view.nFrameCount;
        m_nViewFirst = view.nViewFirst;
        m_nViewLast = view.nViewLast;
        m_nCursor = view.nCursor;
        m_nSelFirst = view.nSelFirst;
        m_nSelLast = view.nSelLast;
    }
    GetDigests();
}

void TTrackEditDocument::CloseCancelled()
{
    if (m_strClosingSave.isEmpty())
        return;
    ReloadSaved(std::exchange(m_strClosingSave, QString()), m_closingView);
}

bool TTrackEditDocument::SavePrompt(bool bReload)
{
    if (!FSomeChange)
        return true;
    const int nAnswer = UtilFuncs::AskYesNoCancel(this,
        QStringLiteral("Would you like to save the changes to:<br><br>'")
            + GetFilePath().toHtmlEscaped() + QStringLiteral("' ?"),
        QStringLiteral("Confirm"));
    if (nAnswer == ModalResult::Cancel)
        return false;
    if (nAnswer == ModalResult::Yes) {
        SaveFileAs(bReload);
        return !FSomeChange;
    }
    return true;
}

bool TTrackEditDocument::CanClose()
{
    return SavePrompt(false);
}

void TTrackEditDocument::actOpenClick()
{
    if (!SavePrompt(true))
        return;
    TFileDialog::Request request;
    request.kind = TFileDialog::Kind::Open;
    request.strFilter = QStringLiteral(
        "Sound Files (*.wav  *.mp3  *.ogg)|*.wav;*.mp3;*.ogg|Wav Files (*.wav)|*.wav|"
        "Mp3 Files (*.mp3)|*.mp3|Ogg Files (*.ogg)|*.ogg|All Files (*.*)|*.*");
    request.pOwner = this;
    const std::optional<QString> file = TFileDialog::Execute(request);
    if (!file)
        return;
    m_nViewFirst = 0;
    m_nViewLast = -1;
    LoadFile(*file);
    GetDigests();
}
