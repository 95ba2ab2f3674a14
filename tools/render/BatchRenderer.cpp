/*
 * Spreads the files of a batch over worker threads and gathers their outcomes. The calling thread
 * starts the workers, then loops, passing finished files and progress to the callbacks until every
 * file is accounted for. Workers take files from a shared counter over a size-sorted list and
 * write each result into the slot of that input. An index goes into a locked list only after its
 * outcome is stored, which is what lets the calling thread read that outcome.
 */
#include "BatchRenderer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace
{
struct FileSlot
{
    // Atomic because the calling thread reads it while the render runs. The plain outcome beside
    // it may be read by another thread only once the file's index is in finishedOrder.
    std::atomic<double> fraction { 0.0 };
    RenderOutcome outcome;
    double weight = 1.0;
};

RenderOutcome renderOne (const RenderOptions& shared, int index, const std::function<void (double)>& progress)
{
    const auto& input = shared.inputs.getReference (index);
    const auto output = batchOutputFor (shared.outputFolder, input);

    if (const auto problem = checkRenderPaths (input, output, shared.inputArguments[index], output.getFullPathName());
        problem.isNotEmpty())
        return { false, problem };

    // An old output can be another input, or a link to one. Only existing files can be, so
    // a fresh folder costs no more than one look.
    if (output.existsAsFile())
        for (int other = 0; other < shared.inputs.size(); ++other)
            if (other != index && sameFile (output, shared.inputs.getReference (other)))
                return { false, "the output of '" + shared.inputArguments[index] + "' must not be the input file '"
                                    + shared.inputArguments[other] + "'" };

    // A copy for each render: the shared options are read by several threads at once and must not
    // change.
    auto options = shared;
    options.mode = RenderOptions::Mode::render;
    options.input = input;
    options.output = output;
    options.saveStateTo.reset(); // written once for the whole batch
    return runRenderer (options, progress);
}
} // namespace

std::vector<RenderOutcome> renderBatch (const RenderOptions& options, const BatchReport& report)
{
    const int numFiles = options.inputs.size();
    // Sized once and never resized: the workers hold references into it, and an atomic member
    // cannot be moved.
    std::vector<FileSlot> slots ((size_t) numFiles);

    // Largest first, so that no long file starts last while the other jobs sit idle.
    std::vector<int> order ((size_t) numFiles);
    std::iota (order.begin(), order.end(), 0);
    // At least 1, so that empty or missing files cannot make the total weight zero, which progress
    // divides by.
    for (int i = 0; i < numFiles; ++i)
        slots[(size_t) i].weight = (double) juce::jmax ((juce::int64) 1, options.inputs.getReference (i).getSize());
    std::stable_sort (order.begin(), order.end(),
                      [&slots] (int a, int b) { return slots[(size_t) a].weight > slots[(size_t) b].weight; });

    // No more threads than files: 3 inputs with 8 jobs start 3. An empty batch still starts one,
    // which ends at once.
    const int jobs = juce::jlimit (1, juce::jmax (1, numFiles), options.jobs > 0 ? options.jobs : defaultJobs());

    std::atomic<int> next { 0 };
    std::mutex finishedLock;
    std::vector<int> finishedOrder; // guarded by finishedLock
    juce::WaitableEvent somethingFinished;

    auto work = [&]
    {
        // The atomic increment gives each place in the order to one worker only; a worker ends
        // when it draws a number past the last file.
        for (int taken = next++; taken < numFiles; taken = next++)
        {
            const int index = order[(size_t) taken];
            auto& slot = slots[(size_t) index];
            slot.outcome = renderOne (options, index, [&slot] (double f) { slot.fraction = f; });
            slot.fraction = 1.0;
            {
                const std::lock_guard<std::mutex> lock (finishedLock);
                finishedOrder.push_back (index);
            }
            somethingFinished.signal();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve ((size_t) jobs);
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back (work);

    const double totalWeight = std::accumulate (slots.begin(), slots.end(), 0.0,
                                                [] (double sum, const FileSlot& s) { return sum + s.weight; });
    size_t reported = 0;
    int failed = 0;

    while (reported < (size_t) numFiles)
    {
        // The timeout keeps progress moving while no file finishes. Several signals may merge into
        // one wake-up, so the list is read from `reported` onward instead of counting signals.
        somethingFinished.wait (100);

        std::vector<int> newlyFinished;
        {
            const std::lock_guard<std::mutex> lock (finishedLock);
            // Copied under the lock, so the callbacks run without holding up the workers.
            newlyFinished.assign (finishedOrder.begin() + (std::ptrdiff_t) reported, finishedOrder.end());
        }
        for (const int index : newlyFinished)
        {
            const auto& outcome = slots[(size_t) index].outcome;
            failed += outcome.ok ? 0 : 1;
            if (report.fileFinished)
                report.fileFinished (index, outcome);
        }
        reported += newlyFinished.size();

        if (report.progress)
        {
            // Weights 300 and 100 with fractions 0.5 and 1.0 give 250 of 400, or 0.625.
            double done = 0.0;
            for (const auto& s : slots)
                done += s.weight * s.fraction.load();
            report.progress (done / totalWeight, (int) reported, failed);
        }
    }

    // The last index may be listed before its worker has signalled, so the threads must end before
    // the locals they refer to go away.
    for (auto& t : threads)
        t.join();

    std::vector<RenderOutcome> outcomes;
    outcomes.reserve ((size_t) numFiles);
    for (const auto& s : slots)
        outcomes.push_back (s.outcome);
    return outcomes;
}
