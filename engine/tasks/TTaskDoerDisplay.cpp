/*
 * Shows a task chain's progress in a small tool dialog with a bar and a Cancel button, and owns
 * the engine that runs the chain. Tasks are queued first; Execute hands them to the engine, sizes
 * the bar from the engine's total units, starts the worker and runs the dialog's loop. The engine
 * posts progress and end messages to this dialog's handle, and customEvent turns them into bar
 * updates or the dialog's result. Cancel stops every task and closes at once.
 */
#include "engine/tasks/TTaskDoerDisplay.h"

#include "engine/base/FormFace.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/ui/AppMessageIds.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Execute returns 2 after a Cancel or a failed task, 1 after a chain that ended with no status.
constexpr int s_nCancelledResult = 2;
constexpr int s_nSucceededResult = 1;
const QColor s_buttonFace(219, 216, 209);
const QColor s_buttonShadow(133, 146, 181);
const QColor s_buttonHot(182, 189, 210);
const QColor s_buttonLight(132, 146, 181);

} // namespace

TTaskDoerDisplay::TTaskDoerDisplay(const QString &strCaption, QWidget *pOwner)
    : QDialog(pOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_registration(this)
    , m_pDoer(new TTaskDoer(0))
{
    setObjectName(QStringLiteral("TaskDoerDisplay"));
    setWindowTitle(strCaption);
    setFixedSize(294, 56);
    FormFace::ApplyFormFace(this);

    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_pProgressBar->setGeometry(9, 7, 275, 17);
    m_pProgressBar->setFormat(QStringLiteral("%p%"));
    m_pProgressBar->setTextVisible(true);
    m_pProgressBar->setRange(0, 1);
    m_pProgressBar->setValue(0);

    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("Cancel"));
    m_pCancel->setGeometry(233, 32, 50, 20);
    m_pCancel->setAutoDefault(false);
    QPalette buttonPalette = m_pCancel->palette();
    buttonPalette.setColor(QPalette::Button, s_buttonFace);
    buttonPalette.setColor(QPalette::Mid, s_buttonHot);
    buttonPalette.setColor(QPalette::Light, s_buttonLight);
    buttonPalette.setColor(QPalette::Dark, s_buttonShadow);
    buttonPalette.setColor(QPalette::Shadow, s_buttonShadow);
    m_pCancel->setPalette(buttonPalette);
    connect(m_pCancel, &QPushButton::clicked, this, &TTaskDoerDisplay::CancelClick);
}

TTaskDoerDisplay::~TTaskDoerDisplay()
{
    m_registration.Unregister();
    // Posting happens under the engine's lock, so after this call no message from the worker
    // reaches the dialog being destroyed.
    m_pDoer->SetNotifyWindow(0);
    m_vTasks.clear();
    // Destroys the engine unless somebody else holds it; it stops and lets go of its work.
    m_pDoer = nullptr;
}

void TTaskDoerDisplay::AddTask(ZBaseObject *pTask)
{
    // As in the engine's own AddTask, an object that is not a task gives an empty pointer and is
    // dropped.
    TTaskPtr pQueued(pTask);
    if (pQueued)
        m_vTasks.push_back(pQueued);
}

ZPropStorePtr TTaskDoerDisplay::GetPropStore() const
{
    return m_pDoer->GetPropStore();
}

int TTaskDoerDisplay::Execute()
{
    m_pDoer->SetNotifyWindow(m_registration.handle());
    // The engine prepares each task as it is added, so anything a task reads in Prepare from the
    // prop store must be set before Execute.
    for (const TTaskPtr &pTask : m_vTasks)
        m_pDoer->AddTask(pTask.get());
    // A chain of no units still shows a bar at 0 %, not a busy indicator.
    m_pProgressBar->setRange(0, std::max(m_pDoer->GetTotal(), 1));
    m_pProgressBar->setValue(0);
    m_pDoer->Start();

    // Messages that arrive outside exec are ignored by customEvent.
    m_bRunning = true;
    const int nResult = exec();
    m_bRunning = false;
    // Nothing the worker still reports may reach this window, and no late end of the chain may
    // show a second box after a Cancel.
    m_pDoer->SetNotifyWindow(0);
    return nResult;
}

void TTaskDoerDisplay::reject()
{
    CancelClick();
}

void TTaskDoerDisplay::CancelClick()
{
    // Kept so that an end with no status, reported after a Cancel, still counts as cancelled.
    m_bCancelled = true;
    m_pDoer->StopAll();
    done(s_nCancelledResult);
}

void TTaskDoerDisplay::customEvent(QEvent *pEvent)
{
    const auto nMessage = static_cast<std::uint32_t>(pEvent->type());
    if (nMessage == WM_TASK_PROGRESS) {
        // The min keeps the value inside the bar's range; a chain of 0 units has a maximum of 1.
        if (m_bRunning)
            m_pProgressBar->setValue(std::min(m_pDoer->GetDone(), m_pProgressBar->maximum()));
    } else if (nMessage == WM_TASK_DOER_DONE) {
        if (m_bRunning)
            TaskDoerDone();
    } else {
        QDialog::customEvent(pEvent);
    }
}

void TTaskDoerDisplay::TaskDoerDone()
{
    // The status is set by the first task that fails, and it also ends the chain.
    const std::string status = m_pDoer->GetStatus();
    if (status.empty()) {
        done(m_bCancelled ? s_nCancelledResult : s_nSucceededResult);
        return;
    }
    UtilFuncs::ShowNotification(
        this, QString::fromStdString(status).toHtmlEscaped(), QStringLiteral("Notification"));
    done(s_nCancelledResult);
}
