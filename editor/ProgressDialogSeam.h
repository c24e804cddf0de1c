#pragma once

// Seam: the editor runs its load and save chains in the progress dialog TTaskDoerDisplay. Until
// that dialog is part of the engine's dialogs, a headless stand-in of the same interface runs
// the chain without a window. Delete the stand-in once the real header exists.
#if __has_include("engine/tasks/TTaskDoerDisplay.h")
#include "engine/tasks/TTaskDoerDisplay.h"
#else

#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZBaseObject.h"
#include "engine/base/ZPropStore.h"
#include "engine/tasks/TTask.h"
#include "engine/tasks/TTaskDoer.h"
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

class QWidget;

// Runs one chain: Execute returns 1 when it ended without a status text, 2 otherwise (the text
// is first shown in a "Notification" box). User-interface thread only.
class TTaskDoerDisplay : public QObject
{
public:
    TTaskDoerDisplay(const QString &strCaption, QWidget *pOwner)
        : m_pOwner(pOwner)
        , m_registration(this)
        , m_pDoer(new TTaskDoer(0))
    {
        setObjectName(strCaption);
    }
    ~TTaskDoerDisplay() override
    {
        m_registration.Unregister();
        m_pDoer->SetNotifyWindow(0);
        m_vTasks.clear();
        m_pDoer = nullptr;
    }

    void AddTask(ZBaseObject *pTask)
    {
        TTaskPtr pQueued(pTask);
        if (pQueued)
            m_vTasks.push_back(pQueued);
    }
    [[nodiscard]] ZPropStorePtr GetPropStore() const { return m_pDoer->GetPropStore(); }
    int Execute()
    {
        m_pDoer->SetNotifyWindow(m_registration.handle());
        for (const TTaskPtr &pTask : m_vTasks)
            m_pDoer->AddTask(pTask.get());
        m_pDoer->Start();
        const int nResult = m_loop.exec();
        m_pDoer->SetNotifyWindow(0);
        return nResult;
    }

protected:
    void customEvent(QEvent *pEvent) override
    {
        if (static_cast<std::uint32_t>(pEvent->type()) != WM_TASK_DOER_DONE)
            return;
        const std::string status = m_pDoer->GetStatus();
        if (!status.empty())
            UtilFuncs::ShowNotification(m_pOwner, QString::fromStdString(status).toHtmlEscaped(),
                QStringLiteral("Notification"));
        m_loop.exit(status.empty() ? 1 : 2);
    }

private:
    QWidget *m_pOwner;
    AppWindowRegistration m_registration;
    TTTaskDoerPtr m_pDoer;
    t_vecTaskPtrs m_vTasks;
    QEventLoop m_loop;
};

#endif
