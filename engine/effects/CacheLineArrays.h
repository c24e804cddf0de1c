#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Arrays that start on a cache line, so that the widest vectors never straddle two lines.
namespace CacheLineArrays {

inline constexpr std::align_val_t s_alignment { 64 };

struct Delete
{
    void operator()(double *p) const { ::operator delete[](p, s_alignment); }
};

using Doubles = std::unique_ptr<double[], Delete>;

// nCount doubles, not initialised; throws std::bad_alloc.
inline Doubles NewDoubles(std::size_t nCount)
{
    return Doubles(static_cast<double *>(::operator new[](nCount * sizeof(double), s_alignment)));
}

// For std::vector.
template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> explicit Allocator(const Allocator<U> &) { }

    T *allocate(std::size_t nCount)
    {
        return static_cast<T *>(::operator new(nCount * sizeof(T), s_alignment));
    }
    void deallocate(T *p, std::size_t) { ::operator delete(p, s_alignment); }

    template <typename U> bool operator==(const Allocator<U> &) const { return true; }
};

} // namespace CacheLineArrays
