// Shared types of the analysis: the model arrays of one step, the grown
// model, the crack-tip table, the material constants and the fast
// multipole settings. The run control owns all of them; every routine gets
// the arrays it needs as views.
#pragma once

#include <cmath>
#include <string>

#include "common/array.hpp"

namespace crackbem {

// Length of element e, from its two end nodes.
inline double element_length(View2<const double> xy_node, View2<const int> nconn, int e)
{
    const int a = nconn(1, e), b = nconn(2, e);
    return std::hypot(xy_node(1, b) - xy_node(1, a), xy_node(2, b) - xy_node(2, a));
}

// Tip elements per crack face (for the SIFs and the crack direction) and new
// elements per crack face per growth step.
inline constexpr int kTipElementsPerFace = 3;  // ntipel
inline constexpr int kNewElementsPerFace = 3;  // nnew

// The model of one step: N straight elements over N nodes.
struct ModelArrays {
    Array2<double> xy_node;   // 2 x N node coordinates
    Array2<double> xy_col;    // 2 x N collocation points (element midpoints)
    Array2<double> dnorm;     // 2 x N unit outward normals
    Array3<double> bc;        // 2 x 2 x N: bc(k,1,i) type, bc(k,2,i) value
    Array2<int> nconn;        // 2 x N element end nodes
    Array1<double> x_sol;     // 2N right-hand side, then solution
    Array1<double> beta_ele;  // N weights of the traction equation

    void allocate(int N)
    {
        xy_col = Array2<double>("xy_col", 2, N);
        xy_node = Array2<double>("xy_node", 2, N);
        bc = Array3<double>("bc", 2, 2, N);
        nconn = Array2<int>("nconn", 2, N);
        dnorm = Array2<double>("dnorm", 2, N);
        x_sol = Array1<double>("x_sol", 2LL * N);
        beta_ele = Array1<double>("beta_ele", N);
    }
    void release() { *this = ModelArrays(); }
};

// The model grown in a step, N' = N + 6 nprop entries.
struct GrownModel {
    Array2<double> xy_node_new;
    Array2<double> xy_col_new;
    Array2<double> dnorm_new;
    Array3<double> bc_new;
    Array2<int> nconn_new;

    void allocate(int n)
    {
        xy_node_new = Array2<double>("xy_node_new", 2, n);
        nconn_new = Array2<int>("nconn_new", 2, n);
        bc_new = Array3<double>("bc_new", 2, 2, n);
        xy_col_new = Array2<double>("xy_col_new", 2, n);
        dnorm_new = Array2<double>("dnorm_new", 2, n);
    }
    void release() { *this = GrownModel(); }
};

// The crack-tip table: per tip the three face-1 then the three face-2
// elements next to the tip, from the tip outwards; 0 in column 1 marks a
// stopped tip.
struct CrackTipTable {
    Array2<int> tip_ele;  // ncracktip x 6
    Array1<double> ki, kii, keff, da_tip, theta_tip;

    void allocate(int ncracktip, int ntipel, const char* suffix = "")
    {
        const std::string s(suffix);
        tip_ele = Array2<int>("tip_ele" + s, ncracktip, 2 * ntipel);
        ki = Array1<double>("ki" + s, ncracktip);
        kii = Array1<double>("kii" + s, ncracktip);
        keff = Array1<double>("keff" + s, ncracktip);
        da_tip = Array1<double>("da_tip" + s, ncracktip);
        theta_tip = Array1<double>("theta_tip" + s, ncracktip);
    }
};

// Entries of the fast multipole leaf list: a count, a triple per leaf and
// the pivots of 2N degrees of freedom.
inline long long leaf_list_entries(long long nleafmx, long long N) { return 3 * nleafmx + 2 * N + 1; }

// Fast multipole and GMRES settings of input.fmm.
struct FmmSettings {
    int max_leaf_elems = 0;
    int max_level = 0;
    int num_terms = 0;
    int num_local_terms = 0;
    double tol = 0.0;
    int unused = 0;
    int ncellmx = 0;
    int nleafmx = 0;
    int restart = 0;
    int nwksz = 0;
    int leaf_list_size = 0;
    // The capacities that input.fmm gives as <= 0: the fast multipole
    // solver sizes them to each step's tree, and ncellmx, nleafmx and
    // nwksz above hold the step's lower bound.
    bool ncellmx_sized = false;
    bool nleafmx_sized = false;
    bool nwksz_sized = false;
};

}  // namespace crackbem
