// Chorus and the two feedback-comb delay lines (no ping-pong, no filtering in the loop).
#include "../VirtualAmplifierProcessor.h"

// The control values are divided by 10 into fractions first. With rate, depth and mix all at 5,
// the LFO runs at 0.1 + 3.9 * 0.5 = 2.05 Hz, the depth is 0.5 and the wet share is 0.35.
void VirtualAmplifierProcessor::processChorusPedal (juce::AudioBuffer<float>& buffer)
{
    const float rate = valueOf (raw.pedChorusRate) / 10.0f;
    const float depth = valueOf (raw.pedChorusDepth) / 10.0f;
    const float mix = valueOf (raw.pedChorusMix) / 10.0f;

    pedalChorus.setRate (0.1f + 3.9f * rate);
    pedalChorus.setDepth (depth);
    // The centre delay grows with depth, which leaves the sweep room below it: depth 5 gives 12
    // ms, depth 10 gives 17 ms.
    pedalChorus.setCentreDelay (7.0f + 10.0f * depth);
    pedalChorus.setFeedback (0.05f);
    pedalChorus.setMix (0.7f * mix);

    juce::dsp::AudioBlock<float> block (buffer);
    pedalChorus.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void VirtualAmplifierProcessor::processDelayPedal (juce::AudioBuffer<float>& buffer)
{
    const float time = valueOf (raw.pedDelayTime) / 10.0f;
    const float feedback = 0.75f * valueOf (raw.pedDelayFeedback) / 10.0f;
    const float wet = valueOf (raw.pedDelayMix) / 10.0f;
    const float dry = 1.0f - wet;

    // A time of 5 gives 50 + 275 = 325 ms, or 15600 samples at 48 kHz. At 10 it is 600 ms, within
    // the one second preparePedals reserves.
    const auto delaySamples = (float) ((50.0 + 550.0 * (double) time) * 0.001 * preparedSampleRate);
    delayLineLeft.setDelay (delaySamples);
    delayLineRight.setDelay (delaySamples);

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    float* left = buffer.getWritePointer (0);

    if (buffer.getNumChannels() >= 2)
    {
        float* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            // Each echo is read before the input is written, and the input is written before
            // left[i] and right[i] are overwritten by the mix. Feedback reaches 0.75 at a setting
            // of 10, so repeats still die away.
            const float yL = delayLineLeft.popSample (0);
            const float yR = delayLineRight.popSample (0);
            delayLineLeft.pushSample (0, left[i] + feedback * yL);
            delayLineRight.pushSample (0, right[i] + feedback * yR);
            left[i] = wet * yL + dry * left[i];
            right[i] = wet * yR + dry * right[i];
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The right line is neither read nor written here, so it keeps what the last stereo
            // buffer left in it.
            const float y = delayLineLeft.popSample (0);
            delayLineLeft.pushSample (0, left[i] + feedback * y);
            left[i] = wet * y + dry * left[i];
        }
    }
}
