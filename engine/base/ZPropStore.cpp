/*
 * Keeps string and double properties in two maps behind one mutex. Each setter compares the new
 * value with the stored one under the lock, stores only a change, and notifies the listeners after
 * the lock is released. Getters return the caller's default for an absent key.
 */
#include "engine/base/ZPropStore.h"

#include "engine/base/ZLog.h"

#include <cmath>

void ZPropStore::SetString(const std::string &key, const std::string &value)
{
    if (key.empty())
        return;
    {
        std::scoped_lock lock(m_mutex);
        auto it = m_vStrings.find(key);
        // An unchanged value returns here, so no listener is notified.
        if (it != m_vStrings.end() && it->second == value)
            return;
        m_vStrings.insert_or_assign(key, value);
    }
    // This runs outside the locked block: the mutex is not recursive, so a listener that reads the
    // store would otherwise deadlock.
    NotifyListeners(pstString, key);
}

void ZPropStore::SetDouble(const std::string &key, double value)
{
    if (key.empty())
        return;
    {
        std::scoped_lock lock(m_mutex);
        auto it = m_vDoubles.find(key);
        if (it != m_vDoubles.end()) {
            // A not-a-number on either side counts as no change, as does equality.
            const double old = it->second;
            if (std::isnan(old) || std::isnan(value) || old == value)
                return;
        }
        m_vDoubles.insert_or_assign(key, value);
    }
    NotifyListeners(pstDouble, key);
}

std::string ZPropStore::GetString(const std::string &key, const std::string &defaultValue) const
{
    std::scoped_lock lock(m_mutex);
    auto it = m_vStrings.find(key);
    // A copy is returned, so it stays valid after the lock is released.
    return it != m_vStrings.end() ? it->second : defaultValue;
}

double ZPropStore::GetDouble(const std::string &key, double defaultValue) const
{
    std::scoped_lock lock(m_mutex);
    auto it = m_vDoubles.find(key);
    return it != m_vDoubles.end() ? it->second : defaultValue;
}

void ZPropStore::AddListener(Listener listener)
{
    std::scoped_lock lock(m_mutex);
    m_vListeners.push_back(std::move(listener));
}

void ZPropStore::NotifyListeners(ZPropStoreType kind, const std::string &key)
{
    std::vector<Listener> vListeners;
    {
        std::scoped_lock lock(m_mutex);
        // Notification works on a copy, so a listener added during notification is first heard of
        // at the next change.
        vListeners = m_vListeners;
    }
    for (const Listener &listener : vListeners) {
        try {
            listener(*this, kind, key);
        } catch (...) {
            ZLog(2, "ZPropStore::NotifyListeners", "Listener threw exception");
        }
    }
}
