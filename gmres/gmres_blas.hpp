// The BLAS routines of the GMRES iterator (double precision, 32-bit
// integers, Fortran symbols). Only the iterator's own sources include this
// header. The character arguments of dgemv_/dtrsv_ carry their hidden
// Fortran length arguments; pass 1 for each.
#pragma once

#include <cstddef>

extern "C" {

// y := alpha * op(A) * x + beta * y
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy, std::size_t trans_len);

// y := x
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);

// y := a * x + y
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y,
            const int* incy);

// (x, y) := (c x + s y, c y - s x)
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c,
           const double* s);

// Givens rotation that zeroes b against a; a and b are overwritten.
void drotg_(double* a, double* b, double* c, double* s);

// x := inv(op(A)) * x for a triangular A
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a,
            const int* lda, double* x, const int* incx, std::size_t uplo_len,
            std::size_t trans_len, std::size_t diag_len);

// Euclidean norm of x
double dnrm2_(const int* n, const double* x, const int* incx);

}  // extern "C"
