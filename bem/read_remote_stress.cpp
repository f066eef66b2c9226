// The remote-stress record of input.dat: sigma_x, then sigma_y.
#include "bem/remote_stress.hpp"
#include "common/record_reader.hpp"
#include "common/run_files.hpp"

namespace crackbem {

void read_remote_stress(RemoteStress& sigma_inf)
{
    run_files().input_dat->read("remote-stress record", {sigma_inf.sigma_x, sigma_inf.sigma_y});
}

}  // namespace crackbem
