#pragma once

#include "OfflineRenderer.h"

#include <functional>
#include <vector>

struct BatchReport
{
    // Called on the calling thread, about ten times a second: the share of the whole batch
    // done (weighted by file size), files finished and how many of them failed.
    std::function<void (double fraction, int finished, int failed)> progress;
    // Called on the calling thread once per file as it finishes, in finishing order.
    std::function<void (int inputIndex, const RenderOutcome&)> fileFinished;
};

// Renders every input of a batch (RenderOptions::Mode::batch) into its output folder, each on
// a processor of its own, `options.jobs` at a time (0: one per core). A file that fails does
// not stop the others. Returns one outcome per input, in input order.
std::vector<RenderOutcome> renderBatch (const RenderOptions& options, const BatchReport& report);
