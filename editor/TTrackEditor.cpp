#include "editor/TTrackEditor.h"

#include "editor/TTrackEditFrame.h"
#include "engine/base/UtilFuncsHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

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

void TTrackEditor::CloseCancelled()
{
    if (m_pFrame)
        m_pFrame->CloseCancelled();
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

bool TTrackEditor::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Show && windowHandle())
        // Keys reach the window before any widget of it.
        windowHandle()->installEventFilter(this);
    else if (pEvent->type() == QEvent::WindowBlocked && isActiveWindow())
        m_bReturnFocus = true;
    else if (pEvent->type() == QEvent::WindowUnblocked && m_bReturnFocus)
        // Once the modal window is gone and the window system has had its say.
        QTimer::singleShot(0, this, &TTrackEditor::ReturnFocus);
    return QWidget::event(pEvent);
}

bool TTrackEditor::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched != windowHandle() || pEvent->type() != QEvent::KeyPress || !pEvent->spontaneous()
        || isActiveWindow() || QApplication::activeModalWidget())
        return QWidget::eventFilter(pWatched, pEvent);
    // The window system gives this window the keys, whatever the toolkit lost track of: it is
    // the active window, and the key goes round once more so that the shortcuts see it.
    QApplication::setActiveWindow(this);
    if (!QApplication::focusWidget())
        m_pFrame->setFocus(Qt::ActiveWindowFocusReason);
    QWidget *pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : m_pFrame;
    const auto *pKey = static_cast<const QKeyEvent *>(pEvent);
    QKeyEvent again(pKey->type(), pKey->key(), pKey->modifiers(), pKey->text(),
        pKey->isAutoRepeat(), static_cast<quint16>(pKey->count()));
    QCoreApplication::sendEvent(pTarget, &again);
    return true;
}

void TTrackEditor::ReturnFocus()
{
    // A chain opens one modal window after another; the last one to close counts.
    if (!m_bReturnFocus || QApplication::activeModalWidget() || !isVisible())
        return;
    m_bReturnFocus = false;
    // A modal window that closes while the next one opens can leave the toolkit without an
    // active window, while the window system has already given this one the keyboard again
    // and sends no further notice: every key would be dropped.
    if (!isActiveWindow()) {
        activateWindow();
        QApplication::setActiveWindow(this);
    }
    m_pFrame->setFocus(Qt::ActiveWindowFocusReason);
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
