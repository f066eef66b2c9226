// The LAPACK and BLAS routines the program calls, by their Fortran symbols:
// double precision, 32-bit integers, every argument by reference. The
// character arguments carry the hidden Fortran length arguments; pass 1.
#pragma once

#include <cstddef>

extern "C" {

// ---------------------------------------------------------------- LAPACK

// Solves A X = B by LU factorisation with partial pivoting; A and B are
// overwritten by the factors and the solution.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);

// Estimate of the reciprocal condition number of A in the 1-norm ('1') or
// the infinity-norm ('I'), from the LU factors of dgetrf_ or dgesv_ and the
// norm of A taken before it was factorised; work holds 4n reals, iwork n.
void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm, double* rcond,
             double* work, int* iwork, int* info, std::size_t norm_len);

// Norm of an m x n matrix: largest entry ('M'), 1-norm ('1'), infinity-norm
// ('I', work holds m reals) or Frobenius norm ('F').
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda, double* work,
               std::size_t norm_len);

// LU factorisation with partial pivoting, A := P L U.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);

// Solves op(A) X = B with the factors of dgetrf_.
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t trans_len);

// ------------------------------------------------------------------ BLAS

// y := alpha * op(A) * x + beta * y
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t trans_len);

// C := alpha * op(A) * op(B) + beta * C
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transa_len, std::size_t transb_len);

// y := x
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);

// y := a * x + y
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y, const int* incy);

// (x, y) := (c x + s y, c y - s x)
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c,
           const double* s);

// Givens rotation that zeroes b against a; a and b are overwritten.
void drotg_(double* a, double* b, double* c, double* s);

// x := inv(op(A)) * x for a triangular A
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a, const int* lda,
            double* x, const int* incx, std::size_t uplo_len, std::size_t trans_len, std::size_t diag_len);

// Euclidean norm of x
double dnrm2_(const int* n, const double* x, const int* incx);

}  // extern "C"
