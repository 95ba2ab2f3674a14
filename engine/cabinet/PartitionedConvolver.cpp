/*
 * Loaded responses go from the audio thread through a fifo of request slots to a loader thread,
 * which shapes them and builds an engine. The engine comes back through one atomic pointer, and
 * engines that have faded out return through a second fifo to be deleted. The response, its rate
 * and its flags are changed under loaderLock, while the playing engines, the fade and the pending
 * request are used without it. prepare() touches both groups, so it must not overlap process().
 */
#include "PartitionedConvolver.h"

#include "ImpulseResponseShaping.h"

class PartitionedConvolver::Loader : public juce::Thread
{
public:
    explicit Loader (PartitionedConvolver& c) : juce::Thread ("Convolution background loader"), owner (c) {}

    void run() override
    {
        // Polled: waking this thread from the audio thread would take a lock there.
        while (! threadShouldExit())
        {
            owner.serviceRequests();
            // stopThread() also notifies, so this wait ends early at shutdown instead of running
            // its 5 ms.
            wait (5);
        }
    }

private:
    PartitionedConvolver& owner;
};

PartitionedConvolver::PartitionedConvolver()
{
    // A single sample of 1.0 stands in until a load, so prepare() has a response to build from.
    response.setSize (1, 1);
    response.setSample (0, 0, 1.0f);
    loader = std::make_unique<Loader> (*this);
    loader->startThread();
}

PartitionedConvolver::~PartitionedConvolver()
{
    // The loader must have ended before the queue is emptied here, since both would read from it.
    // The queued and ready engines are raw pointers that no smart pointer frees.
    loader->stopThread (10000);
    loader.reset();
    freeRetiredEngines();
    delete readyEngine.exchange (nullptr);
}

//==============================================================================
void PartitionedConvolver::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    std::unique_ptr<Engine> engine;
    {
        // Keeps the loader out while the response, the spec and the reading end of the request
        // queue are used here.
        const std::lock_guard<std::mutex> lock (loaderLock);
        postPendingRequest();
        if (Request newest; takeNewestRequest (newest))
            setResponse (newest);

        spec = newSpec;
        if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
            spec.sampleRate = 44100.0;
        // A chunk size of zero would keep the loop in process() from ever advancing.
        spec.maximumBlockSize = juce::jmax (1u, spec.maximumBlockSize);
        spec.numChannels = juce::jlimit (1u, 2u, spec.numChannels);

        try
        {
            engine = buildEngine();
        }
        catch (const std::bad_alloc&)
        {
            // Too large for memory: the unit impulse plays instead.
            response.setSize (1, 1);
            response.setSample (0, 0, 1.0f);
            // Zero makes buildEngine() take the playing rate, so the impulse gets a gain of
            // exactly 1.
            responseRate = 0.0;
            normaliseResponse = false;
            engine = buildEngine();
        }
        delete readyEngine.exchange (nullptr); // built for the old rate
        freeRetiredEngines();
    }

    previous.reset();
    current = std::move (engine);
    currentSize = current->getResponseLength();

    // Sized for the largest chunk processChunk() is given, so that nothing is allocated during a
    // fade.
    fadeGains.setSize (1, (int) spec.maximumBlockSize);
    previousOutput.setSize (2, (int) spec.maximumBlockSize);
    fade.reset (spec.sampleRate, 0.05);
    // Without a ramp isSmoothing() is false, and processChunk() runs the current engine alone.
    fade.setCurrentAndTargetValue (1.0f);
    prepared = true;
}

void PartitionedConvolver::reset() noexcept
{
    fade.setCurrentAndTargetValue (1.0f);
    if (current != nullptr)
        current->reset();
    if (previous != nullptr)
    {
        // Set before the handover, so that process() tries again if the retired queue is full.
        previousFadedOut = true;
        retirePrevious();
    }
}

void PartitionedConvolver::loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                                                Stereo stereo, Trim trim, Normalise normalise) noexcept
{
    // Moving swaps storage: a request still pending hands its samples to `buffer`.
    pending.samples = std::move (buffer);
    pending.sampleRate = bufferSampleRate;
    pending.stereo = stereo;
    pending.trim = trim;
    pending.normalise = normalise;
    pending.waiting = true;
    // If the queue is full the request stays in `pending`, and the next process() or prepare()
    // tries again.
    postPendingRequest();
}

//==============================================================================
void PartitionedConvolver::postPendingRequest() noexcept
{
    if (! pending.waiting || requestQueue.getFreeSpace() == 0)
        return;

    // The slot is published when `scope` is destroyed, after all its fields are written, so the
    // loader cannot see half a request.
    const auto scope = requestQueue.write (1);
    // A write of one item lies in whichever of the two ranges is not empty.
    auto& slot = requestSlots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    slot.samples = std::move (pending.samples); // the slot was emptied by the loader
    slot.sampleRate = pending.sampleRate;
    slot.stereo = pending.stereo;
    slot.trim = pending.trim;
    slot.normalise = pending.normalise;
    slot.waiting = true;
    pending.waiting = false;
}

void PartitionedConvolver::installReadyEngine() noexcept
{
    // One crossfade at a time, as the framework: a newer response waits for it to end.
    if (previous != nullptr)
        return;

    // The exchange takes ownership and leaves null, so an engine is installed once. Its ordering
    // makes the loader's writes to the engine visible here.
    if (auto* engine = readyEngine.exchange (nullptr, std::memory_order_acq_rel))
    {
        previous = std::move (current);
        current.reset (engine);
        previousFadedOut = false;
        currentSize = current->getResponseLength();
        // Back to 1 first: the last fade ended with a target of 0, and setting the same target
        // again would start no ramp.
        fade.setCurrentAndTargetValue (1.0f);
        fade.setTargetValue (0.0f);
    }
}

void PartitionedConvolver::retirePrevious() noexcept
{
    // When the queue is full the engine stays (silent) until a later block hands it over.
    if (previous == nullptr || retiredQueue.getFreeSpace() == 0)
        return;

    const auto scope = retiredQueue.write (1);
    // Ownership passes to the queue, so the engine is deleted by the reading side and not in the
    // audio callback.
    retiredSlots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = previous.release();
}

void PartitionedConvolver::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! prepared)
        return;

    juce::ScopedNoDenormals noDenormals;

    // This order lets one call free `previous` and install the next engine. It also runs for
    // bypassed blocks, though a fade then stands still because no samples are drawn from it.
    postPendingRequest();
    if (previousFadedOut)
        retirePrevious();
    installReadyEngine();

    auto& block = context.getOutputBlock();
    const int numChannels = (int) block.getNumChannels();
    const int numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || context.isBypassed)
        return;

    const int convolved = juce::jmin (numChannels, (int) spec.numChannels);
    // The fade buffers hold this many samples, so longer blocks are cut: with a maximum of 512, a
    // block of 1200 runs as 512, 512 and 176.
    const int chunkSize = (int) spec.maximumBlockSize;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = juce::jmin (chunkSize, numSamples - start);
        float* channels[2] {};
        for (int ch = 0; ch < convolved; ++ch)
            channels[ch] = block.getChannelPointer ((size_t) ch) + start;
        processChunk (channels, channels, convolved, n);
    }

    for (int ch = convolved; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (block.getChannelPointer ((size_t) ch), block.getChannelPointer (0), numSamples);
}

void PartitionedConvolver::processChunk (const float* const* input, float* const* output, int numChannels,
                                         int numSamples) noexcept
{
    if (! fade.isSmoothing())
    {
        current->process (input, output, numChannels, numSamples);
        return;
    }

    // The framework's crossfade, term for term: previous * g + current * (1 - g).
    float* gains = fadeGains.getWritePointer (0);
    // One gain per sample, shared by the channels so that they fade together. Once the ramp ends
    // inside the chunk, the remaining gains are 0.
    for (int i = 0; i < numSamples; ++i)
        gains[i] = fade.getNextValue();

    // The old engine writes to its own buffer and runs first: process() passes the same arrays as
    // input and output, so the current engine overwrites the input.
    float* old[2] { previousOutput.getWritePointer (0), previousOutput.getWritePointer (1) };
    if (previous != nullptr && ! previousFadedOut)
        previous->process (input, old, numChannels, numSamples);
    else
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (old[ch], input[ch], numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (old[ch], gains, numSamples);
    // Turns g into 1 - g in place, for instance 0.25 to -0.25 to 0.75. The old output must already
    // have been multiplied by g.
    juce::FloatVectorOperations::multiply (gains, -1.0f, numSamples);
    juce::FloatVectorOperations::add (gains, 1.0f, numSamples);

    current->process (input, output, numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::FloatVectorOperations::multiply (output[ch], gains, numSamples);
        juce::FloatVectorOperations::add (output[ch], old[ch], numSamples);
    }

    // The ramp ended in this chunk, so the old engine is no longer heard and can go at once.
    if (! fade.isSmoothing())
    {
        previousFadedOut = true;
        retirePrevious();
    }
}

//==============================================================================
void PartitionedConvolver::serviceRequests()
{
    // Held through the whole build, so prepare() may have to wait for it; the audio-side methods
    // do not take this lock.
    const std::lock_guard<std::mutex> lock (loaderLock);
    // Done on every poll, even without a request, so that replaced engines do not pile up.
    freeRetiredEngines();

    Request newest;
    if (! takeNewestRequest (newest))
        return;

    try
    {
        setResponse (newest);
        // One not yet taken is replaced: the newest response wins.
        delete readyEngine.exchange (buildEngine().release(), std::memory_order_acq_rel);
    }
    catch (const std::bad_alloc&)
    {
        // Too large for memory: the response playing now stays.
    }
}

bool PartitionedConvolver::takeNewestRequest (Request& newest)
{
    const int ready = requestQueue.getNumReady();
    if (ready == 0)
        return false;

    // Slots are visited oldest first, so the last one assigned is the newest. They return to the
    // writer only after the whole loop, when all have been emptied.
    requestQueue.read (ready).forEach ([&] (int index)
    {
        // Moved out so that the slot is empty again; older requests are freed here.
        Request taken (std::move (requestSlots[(size_t) index]));
        requestSlots[(size_t) index].waiting = false;
        newest = std::move (taken);
    });
    return true;
}

void PartitionedConvolver::setResponse (Request& request)
{
    auto fitted = ImpulseResponseShaping::fitChannels (request.samples, request.stereo == Stereo::yes);
    response = request.trim == Trim::yes ? ImpulseResponseShaping::trim (fitted) : std::move (fitted);
    // A rate that cannot be resampled from is taken as the playing rate.
    responseRate = request.sampleRate > 0.0 && std::isfinite (request.sampleRate) ? request.sampleRate : 0.0;
    normaliseResponse = request.normalise == Normalise::yes;
}

std::unique_ptr<PartitionedConvolutionEngine> PartitionedConvolver::buildEngine() const
{
    const double rate = responseRate > 0.0 ? responseRate : spec.sampleRate;
    // Works from the stored response at its own rate, so a later prepare() resamples the original
    // and not an already resampled copy. Without normalisation the gain offsets the changed sample
    // count: from 44100 to 88200 Hz there are twice as many samples, each scaled by 0.5.
    auto resampled = ImpulseResponseShaping::resample (response, rate, spec.sampleRate);
    if (normaliseResponse)
        ImpulseResponseShaping::normalise (resampled);
    else
        resampled.applyGain ((float) (rate / spec.sampleRate));

    return std::make_unique<Engine> (resampled, (int) spec.numChannels, baseBlock);
}

void PartitionedConvolver::freeRetiredEngines()
{
    // A single reader at a time is required here: callers hold loaderLock, or have stopped the
    // loader first.
    const int ready = retiredQueue.getNumReady();
    if (ready > 0)
        retiredQueue.read (ready).forEach ([this] (int index)
        {
            delete retiredSlots[(size_t) index];
            retiredSlots[(size_t) index] = nullptr;
        });
}
