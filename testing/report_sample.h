#pragma once
// The sample projection result of schema/ for report tests.
#include "schema/report_sample.h"

namespace tds::testing {
using schema::fillProjectionSample;
using schema::sampleEmployee;
using schema::SampleEmployee;
}  // namespace tds::testing
