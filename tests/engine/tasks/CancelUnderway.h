#pragma once

#include "engine/tasks/TTaskDoerDisplay.h"
#include "tests/engine/tasks/MessageCounter.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// While it lives, presses Cancel on the first progress dialog whose bar has reached nAt (the
// units of the chain's earlier tasks and one more): the run is then under way, its file begun
// and, with a source of minutes, its end still far. fnBeforePress runs just before the press;
// fnAfterPress just after it, when the run's stop flag is set and its worker may still be
// finishing the block it was in.
class CancelUnderway
{
public:
    explicit CancelUnderway(int nAt = 1, std::function<void()> fnBeforePress = {},
        std::function<void()> fnAfterPress = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, nAt, fnBeforePress, fnAfterPress] {
            for (QWidget *pWidget : QApplication::topLevelWidgets()) {
                auto *pDisplay = qobject_cast<TTaskDoerDisplay *>(pWidget);
                if (pDisplay && pDisplay->isVisible() && pDisplay->ProgressBar()->value() >= nAt) {
                    m_timer.stop();
                    m_bPressed = true;
                    if (fnBeforePress)
                        fnBeforePress();
                    pDisplay->Cancel()->click();
                    if (fnAfterPress)
                        fnAfterPress();
                    return;
                }
            }
        });
        m_timer.start(1);
    }

    [[nodiscard]] bool Pressed() const { return m_bPressed; }

private:
    QTimer m_timer;
    bool m_bPressed = false;
};

// Every name in the folder, hidden ones included, sorted.
inline QStringList AllNamesIn(const QString &strFolder)
{
    QStringList vNames =
        QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    vNames.sort();
    return vNames;
}

// A cancelled run goes on in the worker until it next looks at its stop flag; its hidden
// temporary file beside the destination goes when the run ends, whether put in place or not.
// True once the folder holds exactly the names given.
inline bool FolderSettlesTo(const QString &strFolder, QStringList vExpected)
{
    vExpected.sort();
    return DeliverUntil([&] { return AllNamesIn(strFolder) == vExpected; });
}
