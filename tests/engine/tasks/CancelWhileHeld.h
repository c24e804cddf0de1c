#pragma once

#include "engine/tasks/TTaskDoerDisplay.h"
#include "tests/engine/tasks/HeldWriteOut.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

// While it lives, the disk takes nothing until Cancel is pressed: once a writer is held and its
// progress dialog shows, looked runs (on the user-interface thread, with the writer still
// held), Cancel is pressed and the disk lets everything through again, so that the worker goes
// on to wherever it next hears the stop.
class CancelWhileHeld
{
public:
    explicit CancelWhileHeld(std::function<void()> looked = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, looked = std::move(looked)] {
            if (!m_held.WriterHeld())
                return;
            for (QWidget *pWidget : QApplication::topLevelWidgets()) {
                auto *pDisplay = qobject_cast<TTaskDoerDisplay *>(pWidget);
                if (pDisplay && pDisplay->isVisible()) {
                    m_timer.stop();
                    if (looked)
                        looked();
                    m_bPressed = true;
                    pDisplay->Cancel()->click();
                    m_held.Release();
                    return;
                }
            }
        });
        m_timer.start(1);
    }

    [[nodiscard]] bool Pressed() const { return m_bPressed; }

private:
    HeldWriteOut m_held;
    QTimer m_timer;
    bool m_bPressed = false;
};
