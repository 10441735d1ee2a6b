/*
 * Turns each discovery result into log lines and at most one change, reporting found or absent
 * only when the state flips.
 */
#include "app/supervision.h"

Supervision::Step Supervision::onDiscovery(const limer::DiscoveryResult& result)
{
    Step step;
    step.log = result.log;
    // The series is updated on every found tick, even when no change is reported.
    if (result.found)
        series_ = result.series;
    if (result.found && !foundReported_) {
        step.log.push_back(limer::FoundLine(series_));
        foundReported_ = true;
        absentReported_ = false;
        step.change = Change::Found;
    }
    if (!result.found && !absentReported_) {
        step.log.emplace_back(limer::kAbsentMessage);
        absentReported_ = true;
        foundReported_ = false;
        step.change = Change::Lost;
    }
    return step;
}
