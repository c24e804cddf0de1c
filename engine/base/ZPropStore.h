#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Named strings and doubles through which the tasks of one chain pass paths and results.
// Any thread may call any operation: a worker can still write after its chain was cancelled
// while the window reads. Listeners run on the thread that changed the value, without the lock.
class ZPropStore : public ZBaseObject
{
public:
    enum ZPropStoreType
    {
        pstString = 0,
        pstDouble = 2,
    };
    using Listener =
        std::function<void(ZPropStore &store, ZPropStoreType kind, const std::string &key)>;

    ZPropStore() = default;

    // An empty key stores nothing. Listeners hear only of values that changed.
    void SetString(const std::string &key, const std::string &value);
    void SetDouble(const std::string &key, double value);

    [[nodiscard]] std::string GetString(
        const std::string &key, const std::string &defaultValue) const;
    [[nodiscard]] double GetDouble(const std::string &key, double defaultValue) const;

    void AddListener(Listener listener);

private:
    // A listener that throws does not keep the later ones from hearing of the change.
    void NotifyListeners(ZPropStoreType kind, const std::string &key);

    mutable std::mutex m_mutex;
    std::vector<Listener> m_vListeners;
    std::map<std::string, std::string> m_vStrings;
    std::map<std::string, double> m_vDoubles;
};

using ZPropStorePtr = ZBaseObjectTypedPtr<ZPropStore>;
