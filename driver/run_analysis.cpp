#include "driver/run_analysis.hpp"
