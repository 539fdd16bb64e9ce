#pragma once
// How a projection run tells its caller how far it has come: one caption at
// a time, with no window of its own.
#include <functional>
#include <string>

namespace tds {

// The receiver of a run's captions ("Preparing Month April 2015: Employee
// 3/200", "Analyzing 3/200", "Calculating 3/200. Empid - E0003", "Finishing
// Process...", and "" once the payroll is read). It shows each caption and
// yields to the message loop, where a Cancel sets ProjectionCancelled.
using ProjectionProgress = std::function<void(const std::string& caption)>;

// Hands `caption` to the receiver; without one the run only yields.
void ReportProgress(const ProjectionProgress& progress, const std::string& caption);

}  // namespace tds
