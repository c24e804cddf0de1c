#include "editor/TTrackEditor.h"

#include "editor/TTrackEditFrame.h"
#include "engine/base/UtilFuncsHelp.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

const QSize s_designedSize(596, 294);
constexpr int s_nHelpContext = 650;

} // namespace

TTrackEditor::TTrackEditor(QWidget *pOwner, const QString &strPath, Player *pPlayer)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("TrackEditor"));
    setWindowTitle(QStringLiteral("Track Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(s_designedSize);
    UtilFuncs::SetHelpContext(this, s_nHelpContext);
    // Owned, not parented: a child window would be kept above its owner and share its
    // task-bar entry.
    if (pOwner)
        connect(pOwner, &QObject::destroyed, this, [this] { delete this; });
    m_pFrame = new TTrackEditFrame(this, strPath, pPlayer);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pFrame);
    m_pFrame->SetOnChange([this](TTrackEditDocument *pSender) { OnChange(pSender); });
    OnChange(m_pFrame);
}

TTrackEditor::~TTrackEditor() = default;

void TTrackEditor::OnChange(TTrackEditDocument *)
{
    const QString strName = QFileInfo(m_pFrame->GetFilePath()).fileName();
    setWindowTitle(QStringLiteral("Editing: ") + strName
        + (m_pFrame->GetSomeChange() ? QStringLiteral("*") : QString()));
}

bool TTrackEditor::FormCloseQuery()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
    return !m_pFrame || m_pFrame->CanClose();
}

void TTrackEditor::closeEvent(QCloseEvent *pEvent)
{
    // A chain's progress dialog holds the frame inside its own loop.
    if (m_pFrame->IsChainRunning() || !FormCloseQuery()) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
}

TTrackEditor *TTrackEditor::Open(QWidget *pOwner, const QString &strPath)
{
    auto *pEditor = new TTrackEditor(pOwner, strPath);
    if (s_fnOpened)
        s_fnOpened(*pEditor);
    pEditor->show();
    return pEditor;
}

void TTrackEditor::SetMainForm(QWidget *pMainForm, TOpenedHook fnOpened)
{
    s_pMainForm = pMainForm;
    s_fnOpened = std::move(fnOpened);
}

QWidget *TTrackEditor::MainForm()
{
    return s_pMainForm;
}
