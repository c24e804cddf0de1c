/*
 * Checks ZPropStore, which keeps a string map and a separate double map under case-sensitive keys
 * and tells each listener, passing the store, the kind of value and the key, when a set changes
 * something. Unset keys read as the caller's default, the empty key is never stored, equal values
 * are not changes, and a listener that throws is passed over.
 */
#include "engine/base/ZPropStore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Heard = std::vector<std::tuple<ZPropStore::ZPropStoreType, std::string>>;

// Builds a listener that appends each notice's kind and key to a vector the test owns, so the
// order of notices can be compared whole.
ZPropStore::Listener Recorder(Heard *pHeard)
{
    return [pHeard](ZPropStore &, ZPropStore::ZPropStoreType kind, const std::string &key) {
        pHeard->emplace_back(kind, key);
    };
}

TEST(ZPropStore, KeysNeverSetReadAsTheDefault)
{
    ZPropStorePtr pStore = new ZPropStore;
    EXPECT_EQ(pStore->GetString("SourceFile", ""), "");
    EXPECT_EQ(pStore->GetString("SourceFile", "fallback"), "fallback");
    EXPECT_EQ(pStore->GetDouble("NormalizeScale", 100.0), 100.0);
}

TEST(ZPropStore, StringsAndDoublesAreSeparateMaps)
{
    ZPropStorePtr pStore = new ZPropStore;
    pStore->SetString("NormalizeScale", "12");
    EXPECT_EQ(pStore->GetDouble("NormalizeScale", -1.0), -1.0);
    pStore->SetDouble("SourceFile", 3.5);
    EXPECT_EQ(pStore->GetString("SourceFile", ""), "");
    EXPECT_EQ(pStore->GetString("NormalizeScale", ""), "12");
    EXPECT_EQ(pStore->GetDouble("SourceFile", 0.0), 3.5);
}

TEST(ZPropStore, KeysAreCaseSensitiveAndOverwritten)
{
    ZPropStorePtr pStore = new ZPropStore;
    pStore->SetString("SaveFile", "/a");
    pStore->SetString("savefile", "/b");
    pStore->SetString("SaveFile", "/c");
    EXPECT_EQ(pStore->GetString("SaveFile", ""), "/c");
    EXPECT_EQ(pStore->GetString("savefile", ""), "/b");
}

TEST(ZPropStore, ListenersHearOnlyOfChanges)
{
    ZPropStorePtr pStore = new ZPropStore;
    Heard heard;
    pStore->AddListener(Recorder(&heard));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Neither a set nor a read uses the empty key.
    pStore->SetString("", "ignored");
    pStore->SetDouble("", 1.0);
    EXPECT_TRUE(heard.empty()) << "the empty key is never a key";
    EXPECT_EQ(pStore->GetString("", "none"), "none");

    pStore->SetString("AliasFile", "/x/~F0001");
    pStore->SetString("AliasFile", "/x/~F0001");
    // Only the change of case in the path counts as a change here, giving the second AliasFile
    // notice.
    pStore->SetString("AliasFile", "/X/~F0001");
    pStore->SetDouble("NormalizeScale", 150.0);
    pStore->SetDouble("NormalizeScale", 150.0);
    // On a key that has a value, setting NaN is not heard and leaves 150 in place.
    pStore->SetDouble("NormalizeScale", nan);
    // On a key without a value, NaN is stored and heard; once stored, the 2.0 after it is taken as
    // no change, so Fresh stays NaN and is heard once.
    pStore->SetDouble("Fresh", nan);
    pStore->SetDouble("Fresh", 2.0);

    const Heard expected {
        { ZPropStore::pstString, "AliasFile" },
        { ZPropStore::pstString, "AliasFile" },
        { ZPropStore::pstDouble, "NormalizeScale" },
        { ZPropStore::pstDouble, "Fresh" },
    };
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(pStore->GetDouble("NormalizeScale", 0.0), 150.0) << "NaN counts as unchanged";
    EXPECT_TRUE(std::isnan(pStore->GetDouble("Fresh", 0.0))) << "comparing with NaN: unchanged";
}

TEST(ZPropStore, ThrowingListenerStopsNeitherTheOthersNorTheSetter)
{
    ZPropStorePtr pStore = new ZPropStore;
    Heard before;
    Heard after;
    pStore->AddListener(Recorder(&before));
    // The middle listener throws; the listeners added before and after it still hear the set, and
    // the value is stored.
    pStore->AddListener([](ZPropStore &, ZPropStore::ZPropStoreType, const std::string &) {
        throw std::runtime_error("listener failure");
    });
    pStore->AddListener(Recorder(&after));
    EXPECT_NO_THROW(pStore->SetString("SoundFile", "/tmp/fvw_1"));
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(after.size(), 1u);
    EXPECT_EQ(pStore->GetString("SoundFile", ""), "/tmp/fvw_1");
}

TEST(ZPropStore, ListenerSeesTheNewValueAndMayReadTheStore)
{
    ZPropStorePtr pStore = new ZPropStore;
    std::string seen;
    // The listener runs after the value is stored, so reading the key from inside it gives the new
    // path.
    pStore->AddListener([&seen](ZPropStore &store, ZPropStore::ZPropStoreType,
                            const std::string &key) { seen = store.GetString(key, ""); });
    pStore->SetString("DstFile", "/out.mp3");
    EXPECT_EQ(seen, "/out.mp3");
}

} // namespace
