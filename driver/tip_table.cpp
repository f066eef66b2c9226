/*
 * Keeps the 1-based crack-tip tables in step as tips stop or grow. Stopped tips, marked by 0 in
 * column 1 of tip_ele, are squeezed out by copying the others to scratch arrays and back. For
 * growth, SET_PROP_TIP_MAPS builds a pair of maps between tip and growing number; GATHER_PROP_TIPS
 * packs rows by the forward map, and UPDATE_TIP_ELEMENTS writes elements back by the inverse. Both
 * maps must therefore come from the same call, with no compaction in between, since that renumbers
 * the tips.
 */
#include "driver/tip_table.hpp"

#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/crack_increment.hpp"

namespace crackbem {

// Copies the active rows (column 1 not 0), in tip order, into the scratch.
// Rows beyond the scratch's ncracktipnew rows are counted but not copied.
void COMPACT_ACTIVE_TIPS(View2<int> tip_ele_new, View1<double> ki_new, View1<double> kii_new,
                         View1<double> keff_new, View1<double> da_new, View1<double> theta_new, int ncracktipnew,
                         View2<const int> tip_ele, View1<const double> ki, View1<const double> kii,
                         View1<const double> keff, View1<const double> da_tip, View1<const double> theta_tip,
                         int ncracktip, int ntipel)
{
    int i = 0;
    for (int j = 1; j <= ncracktip; ++j) {
        if (tip_ele(j, 1) == 0) continue;
        ++i;
        // i goes on counting past the end, so the test after the loop sees a surplus as well as a
        // shortage.
        if (i > ncracktipnew) continue;
        for (int c = 1; c <= 2 * ntipel; ++c) tip_ele_new(i, c) = tip_ele(j, c);
        ki_new(i) = ki(j);
        kii_new(i) = kii(j);
        keff_new(i) = keff(j);
        da_new(i) = da_tip(j);
        theta_new(i) = theta_tip(j);
    }
    // With active tips 1 and 3 and ncracktipnew = 3, i ends at 2: the message is written and
    // scratch row 3 is left as it was.
    if (i != ncracktipnew)
        write_log(LogTo::console_then_file, free_text("ERROR: Size of arraies of new crack tip info does not match"));
}

void RESTORE_ACTIVE_TIPS(View2<const int> tip_ele_new, View1<const double> ki_new, View1<const double> kii_new,
                         View1<const double> keff_new, View1<const double> da_new, View1<const double> theta_new,
                         int ncracktipnew, View2<int> tip_ele, View1<double> ki, View1<double> kii,
                         View1<double> keff, View1<double> da_tip, View1<double> theta_tip, int ntipel)
{
    // Rows above ncracktipnew are not cleared and still hold earlier tips, so they must not be
    // read as active afterwards.
    for (int i = 1; i <= ncracktipnew; ++i) {
        for (int c = 1; c <= 2 * ntipel; ++c) tip_ele(i, c) = tip_ele_new(i, c);
        ki(i) = ki_new(i);
        kii(i) = kii_new(i);
        keff(i) = keff_new(i);
        da_tip(i) = da_new(i);
        theta_tip(i) = theta_new(i);
    }
}

// Numbers the growing tips in tip order by the shared growth test. A tip
// that passes beyond the nprop growing numbers available is not numbered
// (it does not grow); the count message reports the mismatch.
void SET_PROP_TIP_MAPS(int nprop, int ncracktip, View1<const double> ki, View1<int> ncracktip_prop,
                       View1<int> ncracktip_prop_inv, View1<const double> keff, double dk_th, double r_load,
                       View1<const double> da_tip, double da_min)
{
    // 0 stands for unassigned; the closing check and UPDATE_TIP_ELEMENTS both rely on it, so
    // values of an earlier step must not survive.
    for (int g = 1; g <= nprop; ++g) ncracktip_prop_inv(g) = 0;

    int i = 0;
    for (int j = 1; j <= ncracktip; ++j) {
        ncracktip_prop(j) = 0;
        if (!tip_passes_growth_test(ki(j), keff(j), dk_th, r_load, da_tip(j), da_min)) continue;
        ++i;
        // With nprop = 2 and tips 1, 3 and 4 of 4 passing, ncracktip_prop becomes 1, 0, 2, 0 and
        // the inverse 1, 3. Tip 4 raises i to 3, which triggers the mismatch message.
        if (i > nprop) continue;
        ncracktip_prop(j) = i;
        ncracktip_prop_inv(i) = j;
    }

    if (i != nprop)
        write_log(LogTo::console_then_file,
                  free_text("ERROR: Number of crack tip that is going to prop does not match"));
    // Numbers are given out without gaps, so a zero remains only when fewer than nprop tips
    // passed; each such number gets its own message.
    for (int g = 1; g <= nprop; ++g)
        if (ncracktip_prop_inv(g) == 0)
            write_log(LogTo::console_then_file, free_text("ERROR: ncracktip_prop_inv numbering is incorrect"));
}

void GATHER_PROP_TIPS(View2<int> prop_tip_ele, View1<double> prop_ki, View1<double> prop_kii,
                      View1<double> prop_da, View1<const int> ncracktip_prop, int nprop, View2<const int> tip_ele,
                      View1<const double> ki, View1<const double> kii, View1<const double> da_tip, int ncracktip,
                      int ntipel)
{
    for (int i = 1; i <= ncracktip; ++i) {
        const int b = ncracktip_prop(i);
        // Skips tips that do not grow (0) and keeps the writes within the nprop packed rows.
        if (b < 1 || b > nprop) continue;
        for (int c = 1; c <= 2 * ntipel; ++c) prop_tip_ele(b, c) = tip_ele(i, c);
        prop_ki(b) = ki(i);
        prop_kii(b) = kii(i);
        prop_da(b) = da_tip(i);
    }
}

// Growing numbers left unassigned (0) name no tip and are passed over.
void UPDATE_TIP_ELEMENTS(View2<const int> prop_tip_ele, View1<const int> ncracktip_prop_inv, int nprop,
                         View2<int> tip_ele, int ncracktip, int ntipel)
{
    for (int g = 1; g <= nprop; ++g) {
        const int j = ncracktip_prop_inv(g);
        if (j < 1 || j > ncracktip) continue;
        // Only the element columns return to the tip's row; its stress intensity factors and
        // increment are left alone.
        for (int c = 1; c <= 2 * ntipel; ++c) tip_ele(j, c) = prop_tip_ele(g, c);
    }
}

}  // namespace crackbem
