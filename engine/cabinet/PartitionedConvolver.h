#pragma once

#include "PartitionedConvolutionEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// Zero-latency convolution with a loaded impulse response, heard as juce::dsp::Convolution
// plays it (same trimming, resampling and normalisation of the response, the same 50 ms
// crossfade to a new one, a one-sample pass-through before any), but with the work of long
// responses spread evenly over the blocks instead of falling on one block in many.
//
// Threads: prepare() off the audio thread, never while process() runs. process(), reset()
// and loadImpulseResponse() on the audio thread (or any one thread at a time), without
// allocating, locking or waiting. A loaded response is shaped and transformed on the
// convolver's own loader thread; process() swaps the result in and hands the one it replaces
// back to that thread to be freed. While a response waits, a newer one replaces it.
class PartitionedConvolver
{
public:
    using Stereo = juce::dsp::Convolution::Stereo;
    using Trim = juce::dsp::Convolution::Trim;
    using Normalise = juce::dsp::Convolution::Normalise;

    PartitionedConvolver();
    ~PartitionedConvolver();

    // Builds the current response for the new rate at once (no crossfade), taking any load
    // still waiting.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears the signal history and ends a crossfade.
    void reset() noexcept;

    // As many channels as prepared for, up to two, are convolved; further ones get the first
    // one's output. Before prepare() the block is left as it is.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Takes the samples without copying. A request that never reached the loader because a
    // newer one replaced it leaves its samples in `buffer`, for the caller to free.
    void loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                              Stereo stereo, Trim trim, Normalise normalise) noexcept;

    // Length of the response playing now, in samples at the playing rate (0 before prepare()).
    int getCurrentIRSize() const noexcept { return currentSize.load (std::memory_order_relaxed); }
    int getLatency() const noexcept { return 0; }

    // Length of the directly convolved head and of the smallest partitions: the work is spread
    // in steps of this many samples. Larger steps cost no less in all, but gather four or more
    // 32-frame blocks' share of it into one block.
    static constexpr int baseBlock = 64;

private:
    using Engine = PartitionedConvolutionEngine;

    struct Request
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        Stereo stereo = Stereo::yes;
        Trim trim = Trim::yes;
        Normalise normalise = Normalise::yes;
        bool waiting = false;
    };

    class Loader;

    // Audio side.
    void postPendingRequest() noexcept;
    void installReadyEngine() noexcept;
    void retirePrevious() noexcept;
    void processChunk (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    // Loader side, under `loaderLock` (the loader thread and prepare()).
    void serviceRequests();
    bool takeNewestRequest (Request& newest);
    void setResponse (Request& request);
    std::unique_ptr<Engine> buildEngine() const;
    void freeRetiredEngines();

    std::mutex loaderLock;
    juce::AudioBuffer<float> response;   // fitted and trimmed, at its own rate
    double responseRate = 44100.0;       // the framework's assumed rate for its unit impulse
    bool normaliseResponse = false;
    juce::dsp::ProcessSpec spec { 44100.0, 128, 2 };

    static constexpr int queueCapacity = 8;
    juce::AbstractFifo requestQueue { queueCapacity };
    std::array<Request, queueCapacity> requestSlots;
    Request pending;

    std::atomic<Engine*> readyEngine { nullptr };
    static constexpr int retiredCapacity = 16;
    juce::AbstractFifo retiredQueue { retiredCapacity };
    std::array<Engine*, retiredCapacity> retiredSlots {};

    std::unique_ptr<Engine> current, previous;
    bool previousFadedOut = false;
    std::atomic<int> currentSize { 0 };

    juce::LinearSmoothedValue<float> fade;
    juce::AudioBuffer<float> fadeGains, previousOutput;
    bool prepared = false;

    std::unique_ptr<Loader> loader;
};
