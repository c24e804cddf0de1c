#pragma once

#include "engine/tasks/TTaskDoerDisplay.h"
#include "tests/engine/tasks/HeldWriteOut.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// While it lives, the disk takes nothing until Cancel is pressed: once a writer is held and its
// progress dialog shows, looked runs (on the user-interface thread, with the writer still
// held), Cancel is pressed and the disk lets everything through again. The press and the
// release come together, so a run that hears the stop at any of its later looks passes; which
// look hears it is for the engine's own tests to show. When no dialog shows within a minute of
// the hold, the disk goes on anyway and Pressed stays false: a broken build fails, not hangs.
class CancelWhileHeld
{
public:
    explicit CancelWhileHeld(std::function<void()> looked = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, looked = std::move(looked)] {
            if (!m_held.WriterHeld())
                return;
            const auto now = std::chrono::steady_clock::now();
            if (!m_heldSince)
                m_heldSince = now;
            else if (now - *m_heldSince > std::chrono::minutes(1)) {
                m_timer.stop();
                m_held.Release();
                return;
            }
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
    std::optional<std::chrono::steady_clock::time_point> m_heldSince;
    bool m_bPressed = false;
};
