/*
 * Checks the count ZBaseObject keeps and the typed pointer that holds it: each holder adds one
 * reference, dropping the last one deletes the object, and a pointer given an object of the wrong
 * class stays empty without touching the count.
 */
#include "engine/base/ZBaseObjectTypedPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts destructions so the tests see exactly when the last reference goes.
class Counted : public ZBaseObject
{
public:
    explicit Counted(int *pnDestroyed)
        : m_pnDestroyed(pnDestroyed)
    {
    }
    ~Counted() override { ++*m_pnDestroyed; }

private:
    int *m_pnDestroyed;
};

class Other : public ZBaseObject
{
};

using CountedPtr = ZBaseObjectTypedPtr<Counted>;

TEST(ZBaseObjectTypedPtr, LastHolderDestroysTheObject)
{
    int nDestroyed = 0;
    auto *pObject = new Counted(&nDestroyed);
    // A freshly made object holds no reference until a pointer takes it.
    EXPECT_EQ(pObject->RefCount(), 0);
    {
        CountedPtr first = pObject;
        EXPECT_EQ(pObject->RefCount(), 1);
        {
            CountedPtr copy = first;
            EXPECT_EQ(pObject->RefCount(), 2);
            // Clearing first drops the count to 1, so the object lives on in copy until that scope
            // ends.
            first = nullptr;
            EXPECT_FALSE(first);
            EXPECT_EQ(nDestroyed, 0);
        }
        EXPECT_EQ(nDestroyed, 1);
    }
    EXPECT_EQ(nDestroyed, 1);
}

TEST(ZBaseObjectTypedPtr, ObjectOfAnotherClassLeavesPointerEmptyAndCountUnchanged)
{
    ZBaseObjectPtr base = new Other;
    ASSERT_EQ(base->RefCount(), 1);
    // base holds an Other, which is not a Counted, so neither construction nor assignment takes
    // it.
    CountedPtr constructed(base.get());
    EXPECT_FALSE(constructed);
    CountedPtr assigned;
    assigned = base.get();
    EXPECT_FALSE(assigned);
    EXPECT_EQ(base->RefCount(), 1);
}

TEST(ZBaseObjectTypedPtr, AssigningTheHeldObjectKeepsItAliveWithItsCount)
{
    int nDestroyed = 0;
    CountedPtr pointer = new Counted(&nDestroyed);
    Counted *pRaw = pointer.get();
    // The count stays 1 and nothing is deleted when the pointer is given the object it already
    // holds, whether as a raw pointer or through a reference to itself.
    pointer = pRaw;
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(pRaw->RefCount(), 1);
    const CountedPtr &alias = pointer;
    pointer = alias;
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(pRaw->RefCount(), 1);
}

TEST(ZBaseObjectTypedPtr, ReassignmentReleasesTheOldObject)
{
    int nDestroyed = 0;
    CountedPtr pointer = new Counted(&nDestroyed);
    pointer = new Counted(&nDestroyed);
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(pointer->RefCount(), 1);
}

TEST(ZBaseObject, TryAddRefFailsOnlyAtZero)
{
    int nDestroyed = 0;
    // An object on the stack was never held, so TryAddRef refuses it at count 0 and the count
    // stays 0.
    Counted plain(&nDestroyed);
    EXPECT_FALSE(plain.TryAddRef());
    EXPECT_EQ(plain.RefCount(), 0);

    CountedPtr held = new Counted(&nDestroyed);
    ASSERT_TRUE(held->TryAddRef());
    EXPECT_EQ(held->RefCount(), 2);
    held->Release();
    EXPECT_EQ(held->RefCount(), 1);
}

TEST(ZBaseObject, CountsStayExactUnderConcurrentCopies)
{
    int nDestroyed = 0;
    CountedPtr shared = new Counted(&nDestroyed);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread copies the pointer and builds one from its raw pointer 10000 times; its
        // lambda's own copy of shared goes when the thread ends, so after the joins only shared
        // holds the object.
        threads.emplace_back([shared] {
            for (int n = 0; n < 10000; ++n) {
                CountedPtr copy = shared;
                CountedPtr another(copy.get());
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(shared->RefCount(), 1);
    shared = nullptr;
    EXPECT_EQ(nDestroyed, 1);
}

} // namespace
