#pragma once

#include "engine/tasks/TTaskDoer.h"
#include "tests/engine/tasks/MessageCounter.h"

#include <gtest/gtest.h>
#include <string>

// One engine with a window that counts its messages; Run starts the chain and delivers the
// messages until the pass has ended.
class ChainRunner
{
public:
    ChainRunner()
        : m_pDoer(new TTaskDoer(counter.handle()))
    { }

    [[nodiscard]] ZPropStore &Store() const { return *m_pDoer->GetPropStore(); }
    [[nodiscard]] TTaskDoer &Doer() const { return *m_pDoer; }
    void Add(ZBaseObject *pTask) { m_pDoer->AddTask(pTask); }

    // The engine's status once the pass has ended.
    std::string Run()
    {
        const int nDoneBefore = counter.nDone;
        m_pDoer->Start();
        EXPECT_TRUE(DeliverUntil([&] { return counter.nDone > nDoneBefore; }))
            << "the chain did not end";
        return m_pDoer->GetStatus();
    }

    MessageCounter counter; // before the engine, so it outlives it

private:
    TTTaskDoerPtr m_pDoer;
};
