#pragma once

#include "engine/base/ZPropStore.h"
#include "engine/tasks/TTask.h"
#include "engine/tasks/TTaskDoer.h"
#include "platform/ui/AppMessage.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

// The modal progress window in which one chain of tasks runs. The caller creates it, sets the
// starting keys in GetPropStore, queues the tasks, calls Execute once and destroys it; the
// dialog owns the engine. User-interface thread only; the worker reaches it only through posted
// messages.
class TTaskDoerDisplay : public QDialog
{
    Q_OBJECT

public:
    TTaskDoerDisplay(const QString &strCaption, QWidget *pOwner);
    ~TTaskDoerDisplay() override;

    // Queued; the engine gets the tasks (and prepares them) in Execute.
    void AddTask(ZBaseObject *pTask);
    [[nodiscard]] ZPropStorePtr GetPropStore() const;
    // 1 when the chain ran to its end without a status text; 2 when it failed (its status was
    // shown in a "Notification" box first) or was cancelled.
    int Execute();

    // Esc cancels, as the button does.
    void reject() override;

    [[nodiscard]] QProgressBar *ProgressBar() const { return m_pProgressBar; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

protected:
    void customEvent(QEvent *pEvent) override;

private:
    void CancelClick();
    void TaskDoerDone();

    AppWindowRegistration m_registration;
    TTTaskDoerPtr m_pDoer;
    t_vecTaskPtrs m_vTasks;
    bool m_bCancelled = false;
    // Only while Execute's modal loop runs do the engine's messages mean anything here.
    bool m_bRunning = false;
    QProgressBar *m_pProgressBar = nullptr;
    QPushButton *m_pCancel = nullptr;
};
