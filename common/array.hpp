// Typed column-major array views and owning arrays.
//
// A view carries its extents and its lower bounds (1 unless stated) and is
// indexed with the same numbers the formulas use: bc(k, 1, i) is entry
// (k, 1, i) of a 2 x 2 x N array. The shift to 0-based storage lives here
// and nowhere else; raw pointers leave a view only through data() / ptr()
// at LAPACK and BLAS calls.
//
// Owning arrays (Array1/2/3) allocate through allocate_storage(), which ends
// the run with "insufficient memory" when the allocation fails. A negative
// extent gives an empty array.
//
// Index checks are compiled in when CRACKBEM_CHECK_INDEX is defined (the
// sanitizer build); an index outside the extents then aborts with a message.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace crackbem {

namespace detail {
[[noreturn]] void index_out_of_range(int dim, long long index, long long lo, long long hi);

inline void check_index([[maybe_unused]] int dim, [[maybe_unused]] long long i,
                        [[maybe_unused]] long long lo, [[maybe_unused]] long long n)
{
#ifdef CRACKBEM_CHECK_INDEX
    if (i < lo || i >= lo + n) index_out_of_range(dim, i, lo, lo + n - 1);
#endif
}

inline long long clamp_extent(long long n) { return n < 0 ? 0 : n; }
}  // namespace detail

// ---------------------------------------------------------------- views

template <class T>
class View1 {
public:
    View1() = default;
    View1(T* data, long long n, long long lo = 1) : p_(data), n_(detail::clamp_extent(n)), lo_(lo) {}
    template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
    View1(const View1<U>& v) : p_(v.data()), n_(v.size()), lo_(v.lo()) {}

    T& operator()(long long i) const
    {
        detail::check_index(1, i, lo_, n_);
        return p_[i - lo_];
    }
    long long size() const { return n_; }
    long long lo() const { return lo_; }
    long long hi() const { return lo_ + n_ - 1; }
    T* data() const { return p_; }
    // Address of entry i, for BLAS calls on part of a vector.
    T* ptr(long long i) const
    {
        detail::check_index(1, i, lo_, n_ == 0 ? 1 : n_);
        return p_ + (i - lo_);
    }
    void fill(const T& v) const { std::fill(p_, p_ + n_, v); }

private:
    T* p_ = nullptr;
    long long n_ = 0;
    long long lo_ = 1;
};

template <class T>
class View2 {
public:
    View2() = default;
    View2(T* data, long long n1, long long n2, long long lo1 = 1, long long lo2 = 1)
        : p_(data), n1_(detail::clamp_extent(n1)), n2_(detail::clamp_extent(n2)), lo1_(lo1), lo2_(lo2) {}
    template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
    View2(const View2<U>& v) : p_(v.data()), n1_(v.extent(1)), n2_(v.extent(2)), lo1_(v.lo(1)), lo2_(v.lo(2)) {}

    T& operator()(long long i, long long j) const
    {
        detail::check_index(1, i, lo1_, n1_);
        detail::check_index(2, j, lo2_, n2_);
        return p_[(i - lo1_) + (j - lo2_) * n1_];
    }
    long long extent(int d) const { return d == 1 ? n1_ : n2_; }
    long long lo(int d) const { return d == 1 ? lo1_ : lo2_; }
    long long size() const { return n1_ * n2_; }
    // Leading dimension, for LAPACK/BLAS.
    int ld() const { return static_cast<int>(n1_ > 0 ? n1_ : 1); }
    T* data() const { return p_; }
    T* ptr(long long i, long long j) const { return &(*this)(i, j); }
    // Column j as a 1-D view with the first index's lower bound.
    View1<T> column(long long j) const
    {
        detail::check_index(2, j, lo2_, n2_);
        return View1<T>(p_ + (j - lo2_) * n1_, n1_, lo1_);
    }
    void fill(const T& v) const { std::fill(p_, p_ + size(), v); }

private:
    T* p_ = nullptr;
    long long n1_ = 0, n2_ = 0;
    long long lo1_ = 1, lo2_ = 1;
};

template <class T>
class View3 {
public:
    View3() = default;
    View3(T* data, long long n1, long long n2, long long n3)
        : p_(data), n1_(detail::clamp_extent(n1)), n2_(detail::clamp_extent(n2)), n3_(detail::clamp_extent(n3)) {}
    template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
    View3(const View3<U>& v) : p_(v.data()), n1_(v.extent(1)), n2_(v.extent(2)), n3_(v.extent(3)) {}

    T& operator()(long long i, long long j, long long k) const
    {
        detail::check_index(1, i, 1, n1_);
        detail::check_index(2, j, 1, n2_);
        detail::check_index(3, k, 1, n3_);
        return p_[(i - 1) + (j - 1) * n1_ + (k - 1) * n1_ * n2_];
    }
    long long extent(int d) const { return d == 1 ? n1_ : d == 2 ? n2_ : n3_; }
    long long size() const { return n1_ * n2_ * n3_; }
    T* data() const { return p_; }
    void fill(const T& v) const { std::fill(p_, p_ + size(), v); }

private:
    T* p_ = nullptr;
    long long n1_ = 0, n2_ = 0, n3_ = 0;
};

// ------------------------------------------------------- owning arrays

// Allocates count zero-initialised elements of elem_size bytes; on failure
// ends the run with "insufficient memory" naming what and its size.
void* allocate_storage(std::string_view what, long long count, std::size_t elem_size);
void release_storage(void* p);

namespace detail {
template <class T>
struct StorageDeleter {
    void operator()(T* p) const { release_storage(p); }
};

template <class T>
std::unique_ptr<T[], StorageDeleter<T>> make_storage(std::string_view what, long long count)
{
    static_assert(std::is_trivially_copyable_v<T>, "owning arrays hold plain numbers");
    return std::unique_ptr<T[], StorageDeleter<T>>(
        static_cast<T*>(allocate_storage(what, count, sizeof(T))));
}
}  // namespace detail

template <class T>
class Array1 {
public:
    Array1() = default;
    Array1(std::string_view what, long long n, long long lo = 1)
        : store_(detail::make_storage<T>(what, detail::clamp_extent(n))), view_(store_.get(), n, lo) {}
    T& operator()(long long i) const { return view_(i); }
    operator View1<T>() const { return view_; }
    operator View1<const T>() const { return view_; }
    View1<T> view() const { return view_; }
    long long size() const { return view_.size(); }
    T* data() const { return view_.data(); }

private:
    std::unique_ptr<T[], detail::StorageDeleter<T>> store_;
    View1<T> view_;
};

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(std::string_view what, long long n1, long long n2, long long lo1 = 1, long long lo2 = 1)
        : store_(detail::make_storage<T>(what, detail::clamp_extent(n1) * detail::clamp_extent(n2))),
          view_(store_.get(), n1, n2, lo1, lo2) {}
    T& operator()(long long i, long long j) const { return view_(i, j); }
    operator View2<T>() const { return view_; }
    operator View2<const T>() const { return view_; }
    View2<T> view() const { return view_; }
    long long extent(int d) const { return view_.extent(d); }
    T* data() const { return view_.data(); }

private:
    std::unique_ptr<T[], detail::StorageDeleter<T>> store_;
    View2<T> view_;
};

template <class T>
class Array3 {
public:
    Array3() = default;
    Array3(std::string_view what, long long n1, long long n2, long long n3)
        : store_(detail::make_storage<T>(
              what, detail::clamp_extent(n1) * detail::clamp_extent(n2) * detail::clamp_extent(n3))),
          view_(store_.get(), n1, n2, n3) {}
    T& operator()(long long i, long long j, long long k) const { return view_(i, j, k); }
    operator View3<T>() const { return view_; }
    operator View3<const T>() const { return view_; }
    View3<T> view() const { return view_; }
    long long extent(int d) const { return view_.extent(d); }
    T* data() const { return view_.data(); }

private:
    std::unique_ptr<T[], detail::StorageDeleter<T>> store_;
    View3<T> view_;
};

}  // namespace crackbem
