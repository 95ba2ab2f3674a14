#pragma once

#include <functional>

class VirtualAmplifierProcessor;

// For offline callers (the renderer, benchmarks, tests), never the audio thread: the
// convolver takes a loaded response on its own loader thread, so silence is processed until it
// plays a response whose length `accepted` approves, then past the 50 ms crossfade.
// Returns false when that takes longer than `timeoutSeconds`.
bool playUntilImpulseResponseTaken (VirtualAmplifierProcessor& processor, int blockSize, double sampleRate,
                                    const std::function<bool (int length)>& accepted, double timeoutSeconds);
