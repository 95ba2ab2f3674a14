/*
 * Runs a processor on silent blocks, sleeping between them so the loader thread gets real time,
 * until the loaded response is in use.
 */
#include "OfflineImpulseResponse.h"

#include "VirtualAmplifierProcessor.h"

bool playUntilImpulseResponseTaken (VirtualAmplifierProcessor& processor, int blockSize, double sampleRate,
                                    const std::function<bool (int length)>& accepted, double timeoutSeconds)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (! accepted (processor.getCustomIrSize()))
    {
        if (juce::Time::getMillisecondCounterHiRes() - started > timeoutSeconds * 1000.0)
            return false;
        // processBlock works in place, so the last block's output would otherwise be fed back in.
        silence.clear();
        processor.processBlock (silence, midi);
        juce::Thread::sleep (1);
    }

    // 0.1 s at 48 kHz is 4800 samples: ten blocks of 512.
    for (int done = 0; done < (int) (0.1 * sampleRate); done += blockSize)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }
    return true;
}
