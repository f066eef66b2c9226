// The state the GMRES solver keeps between the calls of one solve.
//
// It is one record for the whole process: the first-call flag of
// GMRES_ENTRY and the iteration state of GMRES_ITERATE. Only one solve can
// run at a time. A caller that starts a new solve while another one is still
// in progress (it abandoned the old one before the request kind 0) is not
// detected: the flag is still 1, so the next call skips the first-call
// checks and continues the abandoned solve from its resume point.
#pragma once

namespace crackbem {

// Where the iteration continues on the next call: each point is named after
// the request whose result it waits for (the request's number in brackets).
enum class GmresResume {
    start,                   // nothing outstanding: the next call starts a solve
    rhs_norm,                // (Q1)  b . b
    precond_rhs,             // (Q2)  P1 b
    precond_rhs_norm,        // (Q3)  |P1 b|^2
    start_product,           // (Q4)  A x0
    start_left_precond,      // (Q5)  P1 r0
    start_residual_norm,     // (Q6)  |w|^2
    step_right_precond,      // (Q7)  P2 v_j
    step_product,            // (Q8)  A w
    step_left_precond,       // (Q9)  P1 r
    mgs_dot,                 // (Q10) v_i . w
    cgs_dots,                // (Q11) v_k . w for k = 1 ... j
    pass_norm,               // (Q12) |w|^2 after a Gram-Schmidt pass
    estimate_right_precond,  // (Q13) P2 V y, iterate for the estimate
    estimate_iterate_norm,   // (Q14) |x_j|^2
    check_right_precond,     // (Q15) P2 V y, iterate for the true residual
    check_product,           // (Q16) A x_j
    check_residual_norm,     // (Q17) |b - A x_j|^2
    check_left_precond,      // (Q18) P1 (b - A x_j)
    check_precond_norm,      // (Q19) |P1 (b - A x_j)|^2
    solution_norm,           // (Q20) |x|^2
    restart_right_precond,   // (Q21) P2 V y, iterate of the finished cycle
    restart_product,         // (Q22) A x0
    restart_left_precond,    // (Q23) P1 r0
    restart_residual_norm,   // (Q24) |w|^2
};

struct GmresSavedState {
    // 0: the next call starts a new solve and makes the first-call checks;
    // 1: a solve is in progress.
    int first_call_flag = 0;

    GmresResume resume = GmresResume::start;
    int true_residual_flag = 0;  // 1: the next restart computes b - A x
    int restart_count = 0;       // restart cycles completed in this solve
    int step_index = 0;          // j, Arnoldi step of the cycle, 1 ... m
    int column_index = 0;        // i, basis column of the outstanding modified GS dot product
    int pass_count = 0;          // Gram-Schmidt passes of the current step, 1 ... 3
    double be_u_xscale = 0.0;    // denominator terms of the unpreconditioned backward error
    double be_u_const = 0.0;
    double be_p_xscale = 0.0;    // denominator terms of the preconditioned backward error
    double be_p_const = 0.0;
    double arnoldi_be = 0.0;       // backward error of the step from the rotated g
    double true_be = 0.0;          // preconditioned backward error from the true residual
    double x_norm = 1.0;           // |x_j| when needed, else 1
    double residual_norm_u = 0.0;  // |b - A x_j|
    double residual_norm_p = 0.0;  // |g(j + 1)|, then |P1 (b - A x_j)|
    double sum_of_squares = 0.0;   // squared projection coefficients of the current pass
};

// The process's one saved state.
GmresSavedState& gmres_saved_state();

}  // namespace crackbem
