#pragma once

#include "engine/base/ZBaseObject.h"

#include <utility>

// Holds one reference of a T. Construction and assignment from a raw ZBaseObject pointer
// cast dynamically: an object that is not a T leaves the pointer empty and untouched.
template <class T>
class ZBaseObjectTypedPtr
{
public:
    ZBaseObjectTypedPtr() = default;

    // Implicit on purpose: `TTaskPtr pTask = new TTaskFoo(...)` is the idiom of the engine.
    ZBaseObjectTypedPtr(ZBaseObject *pObject)
        : m_pObject(pObject ? dynamic_cast<T *>(pObject) : nullptr)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }

    ZBaseObjectTypedPtr(const ZBaseObjectTypedPtr &other)
        : m_pObject(other.m_pObject)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }

    ZBaseObjectTypedPtr(ZBaseObjectTypedPtr &&other) noexcept
        : m_pObject(std::exchange(other.m_pObject, nullptr))
    {
    }

    ~ZBaseObjectTypedPtr()
    {
        if (m_pObject)
            m_pObject->Release();
    }

    ZBaseObjectTypedPtr &operator=(ZBaseObject *pObject)
    {
        Reset(pObject ? dynamic_cast<T *>(pObject) : nullptr);
        return *this;
    }

    ZBaseObjectTypedPtr &operator=(const ZBaseObjectTypedPtr &other)
    {
        Reset(other.m_pObject);
        return *this;
    }

    ZBaseObjectTypedPtr &operator=(ZBaseObjectTypedPtr &&other) noexcept
    {
        if (this != &other) {
            T *pOld = std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr));
            if (pOld)
                pOld->Release();
        }
        return *this;
    }

    explicit operator bool() const { return m_pObject != nullptr; }
    T *operator->() const { return m_pObject; }
    T &operator*() const { return *m_pObject; }
    [[nodiscard]] T *get() const { return m_pObject; }

    friend bool operator==(const ZBaseObjectTypedPtr &a, const ZBaseObjectTypedPtr &b)
    {
        return a.m_pObject == b.m_pObject;
    }

private:
    // The new reference is taken before the old one is dropped, so re-assigning the object
    // already held never destroys it.
    void Reset(T *pNew)
    {
        if (pNew)
            pNew->AddRef();
        T *pOld = std::exchange(m_pObject, pNew);
        if (pOld)
            pOld->Release();
    }

    T *m_pObject = nullptr;
};

using ZBaseObjectPtr = ZBaseObjectTypedPtr<ZBaseObject>;
