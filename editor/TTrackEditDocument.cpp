#include "editor/TTrackEditDocument.h"

#include "editor/TrackEditPaths.h"
#include "editor/ZWaver.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZLog.h"
#include "platform/ui/AppMessageIds.h"

#include <QFile>
#include <QShowEvent>

#include <algorithm>

using TrackEditPaths::EncodedPath;

namespace {

constexpr quint32 s_nPlayerPollInterval = 50;

} // namespace

TTrackEditDocument::TTrackEditDocument(
    QWidget *pOwner, const QString &strInitialFile, Player *pPlayer)
    : QWidget(pOwner)
    , m_pDigestTask(new TTaskGetDigest)
    , m_pDigestDoer(new TTaskDoer(0))
    , m_strInitialFile(strInitialFile)
    , m_pUndoList(std::make_unique<QStringList>())
    , m_registration(this)
    , m_pWaver(pPlayer ? std::make_unique<ZWaver>(*pPlayer) : std::make_unique<ZWaver>())
{
    m_pDigestDoer->AddTask(m_pDigestTask.get());
    m_pWaver->SetUpdateInterval(s_nPlayerPollInterval);
    // Only a file to load needs a view "to its end"; an empty document rests at 0.
    if (strInitialFile.isEmpty())
        m_nViewLast = 0;
}

TTrackEditDocument::~TTrackEditDocument()
{
    m_registration.Unregister();
    if (m_pDigestDoer)
        m_pDigestDoer->SetNotifyWindow(0);
    FOnChange = nullptr;
    m_pWaver->SetWaveFile(QString());
    m_pWaver->disconnect();
    // The engine stops and lets go of the task when its last reference goes.
    m_pDigestTask = nullptr;
    m_pDigestDoer = nullptr;
    TruncateUndo(0);
}

QString TTrackEditDocument::GetFilePath() const
{
    return m_strFilePath.isEmpty() ? QStringLiteral("Untitled") : m_strFilePath;
}

QString TTrackEditDocument::GetCurrentSoundFile() const
{
    if (m_nUndoIndex < 0 || m_nUndoIndex >= m_pUndoList->size())
        return QString();
    return m_pUndoList->at(m_nUndoIndex);
}

void TTrackEditDocument::CallOnChange()
{
    if (FOnChange)
        FOnChange(this);
}

void TTrackEditDocument::PushUndo(const QString &strNewSoundFile)
{
    FSomeChange = true;
    TruncateUndo(m_nUndoIndex + 1);
    m_pUndoList->append(strNewSoundFile);
    m_nUndoIndex = static_cast<std::int32_t>(m_pUndoList->size()) - 1;
    // The limit is read again on every pass, as the user may change it while an editor is open.
    // Compared without adding to the limit: a stored limit of 2^31 - 1 would overflow.
    while (m_pUndoList->size() - 1 > qsizetype(TAppRegistry::GetTrackEditUndoLimit())) {
        const QString strOldest = m_pUndoList->front();
        if (QFile::exists(strOldest))
            QFile::remove(strOldest);
        m_pUndoList->removeFirst();
        m_nUndoIndex = static_cast<std::int32_t>(m_pUndoList->size()) - 1;
    }
    CallOnChange();
}

void TTrackEditDocument::TruncateUndo(std::int32_t nFromIndex)
{
    // The digest reader lets go of the current sound before its file goes.
    if (nFromIndex <= m_nUndoIndex && m_pDigestTask)
        m_pDigestTask->SetRequest(std::string(), 0, 0, 0);
    const qsizetype nFirst = std::max<qsizetype>(nFromIndex, 0);
    for (qsizetype i = m_pUndoList->size() - 1; i >= nFirst; --i) {
        const QString strFile = m_pUndoList->at(i);
        // A file that cannot be deleted stays behind; its entry goes all the same.
        if (QFile::exists(strFile) && !QFile::remove(strFile))
            ZLog(1, "TTrackEditDocument::TruncateUndo", "Cannot delete %s", EncodedPath(strFile));
        m_pUndoList->removeAt(i);
    }
}

void TTrackEditDocument::GetDigests()
{
    const QString strSound = GetCurrentSoundFile();
    m_pWaver->SetWaveFile(strSound);
    m_vDigest.resize(GetDisplayWidth());
    // The length and view come with this request's first progress, not only after an end of
    // pass: a run that follows the last one within one pass would keep the view as asked, where
    // the reader may have widened it (never under a frame a column) and drawn other columns.
    m_bResetZoom = true;
    if (strSound.isEmpty()) {
        EmptyView();
    } else {
        m_pDigestDoer->SetNotifyWindow(GetHandle());
        m_pDigestTask->SetRequest(EncodedPath(strSound), m_nViewFirst, m_nViewLast,
            static_cast<std::uint32_t>(m_vDigest.size()));
    }
    RepaintDisplays();
}

void TTrackEditDocument::EmptyView()
{
    m_vDigest.clear();
    m_nFrameCount = 0;
    m_nViewFirst = 0;
    m_nViewLast = 0;
    m_nSelFirst = 0;
    m_nSelLast = 0;
    m_nCursor = 0;
    SetZoomBarRange(0.0, 1.0, 0.0, 1.0);
}

std::uint32_t TTrackEditDocument::GetDisplayWidth() const
{
    return static_cast<std::uint32_t>(std::max(width(), 0));
}

void TTrackEditDocument::SetZoomBarRange(double, double, double, double) { }

void TTrackEditDocument::RepaintDisplays() { }

void TTrackEditDocument::OnTaskProgress(WParam) { }

void TTrackEditDocument::OnTaskDoerDone(WParam nDoerId)
{
    m_bResetZoom = true;
    if (!m_pDigestDoer || nDoerId != static_cast<WParam>(m_pDigestDoer->GetId()))
        return;
    const std::string status = m_pDigestDoer->GetStatus();
    if (!status.empty())
        UtilFuncs::ShowNotification(
            this, QString::fromStdString(status).toHtmlEscaped(), QStringLiteral("Notification"));
}

void TTrackEditDocument::CMShowingChanged()
{
    if (m_pDigestDoer)
        m_pDigestDoer->SetNotifyWindow(GetHandle());
    if (m_strInitialFile.isEmpty())
        return;
    // Emptied first: the load's modal loop may show the window again.
    const QString strInitialFile = std::exchange(m_strInitialFile, QString());
    LoadFile(strInitialFile);
    GetDigests();
}

void TTrackEditDocument::customEvent(QEvent *pEvent)
{
    const auto nMessage = static_cast<std::uint32_t>(pEvent->type());
    if (nMessage == WM_TASK_PROGRESS)
        OnTaskProgress(static_cast<AppMessageEvent *>(pEvent)->wParam());
    else if (nMessage == WM_TASK_DOER_DONE)
        OnTaskDoerDone(static_cast<AppMessageEvent *>(pEvent)->wParam());
    else
        QWidget::customEvent(pEvent);
}

void TTrackEditDocument::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    CMShowingChanged();
}

void TTrackEditDocument::SetMainFormWindow(WindowHandle hWindow)
{
    s_hMainFormWindow = hWindow;
}

WindowHandle TTrackEditDocument::GetMainFormWindow()
{
    return s_hMainFormWindow;
}
