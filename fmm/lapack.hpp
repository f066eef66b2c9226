// The LAPACK and BLAS routines of the fast multipole solver, by their
// Fortran symbols (32-bit integers, arguments by reference).
#pragma once

#include <cstddef>

extern "C" {

void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);

void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t trans_len);

void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t trans_len);

void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
}
