// The LAPACK routines of the boundary element solver, through their Fortran
// symbols (32-bit integers, arguments by reference).
#pragma once

extern "C" {

// Solves A X = B by LU factorisation with partial pivoting; A and B are
// overwritten by the factors and the solution.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);

}
