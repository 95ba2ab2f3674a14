// The road of one audio block: guard, parameters, power switch, then every stage in order.
#include "VirtualAmplifierProcessor.h"

namespace
{
// Anything beyond +60 dBFS (or not a number at all) is a broken source, not a guitar.
constexpr float maxSaneInput = 1000.0f;

// Returns the largest magnitude. The flag is only ever lowered, so one flag can gather the verdict
// over several channels; the caller must start it at true.
float peakAndFiniteness (const float* samples, int numSamples, bool& finite) noexcept
{
    float peak = 0.0f;
    bool ok = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = std::abs (samples[i]);
        // Infinity exceeds the largest float and NaN fails every comparison, so both clear the
        // flag.
        ok = ok && (a <= std::numeric_limits<float>::max());
        peak = juce::jmax (peak, a);
    }

    finite = finite && ok;
    return peak;
}
} // namespace

// The share of the remaining distance a follower covers per step, reaching about 63% after the
// given time. At 48 kHz and 0.005 s that is 240 samples, so the result is about 0.0042.
float VirtualAmplifierProcessor::onePoleCoefficient (float sampleRate, float seconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (sampleRate * seconds));
}

void VirtualAmplifierProcessor::applyBlockGain (juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    if (gain == 1.0f)
        return;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Clearing also wipes NaN, which a multiplication by zero would keep.
        if (gain == 0.0f)
            buffer.clear (ch, 0, buffer.getNumSamples());
        else
            buffer.applyGain (ch, 0, buffer.getNumSamples(), gain);
    }
}

void VirtualAmplifierProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // Outputs without a matching input may arrive holding garbage. They are cleared before the
    // power check because a switched-off amp passes the buffer on as it is.
    for (int ch = getTotalNumInputChannels(); ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    // The exchange reads and clears the request in one step, so one raised in the meantime is kept
    // for the next block.
    if (reverbClearRequested.exchange (false))
        reverbUnit.reset();

    updateParameters();

    if (! isOn (raw.power))
        return;

    if (oversampler == nullptr || numSamples == 0)
        return; // never prepared: nothing is sized yet

    // Only the channels the stages were prepared for are processed; hosts may also hand us
    // blocks longer than announced, which are taken in prepared-size pieces.
    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    // At least 1, or the loop below would never advance.
    const int chunkSize = juce::jmax (1, preparedBlockSize);

    // With 512 prepared, a block of 1200 samples is taken as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        // Refers to the host's samples without copying them, so the stages write straight into the
        // buffer.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (chunkSize, numSamples - start));
        sanitiseInput (chunk);
        processChunk (chunk);
    }

    bool finite = true;
    float left = 0.0f, right = 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Measured over the whole block after all its pieces are done, so the meter gets one peak
        // per channel.
        const float peak = peakAndFiniteness (buffer.getReadPointer (ch), numSamples, finite);
        if (ch == 0) left = peak;
        if (ch == 1) right = peak;
    }

    if (! finite)
    {
        // A poisoned state would keep the rig silent for good: start the stages afresh.
        recoverFromNonFiniteState();
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
        left = right = 0.0f;
    }

    const int totalOutputs = getTotalNumOutputChannels();
    if (totalOutputs < 1 || numChannels < 1) left = 0.0f;
    // A single channel shows the same level on both sides; with no outputs both read zero.
    if (totalOutputs < 2 || numChannels < 2) right = left;

    storeOutputLevels (left, right);
}

// The order matters beyond the sound: the sag reads the envelope that the gate has just updated.
void VirtualAmplifierProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    processPedals (buffer);
    applyNoiseGate (buffer);
    applyInputSag (buffer);
    inputLimiter (buffer);
    processPreamp (block);
    processCabinet (block);
    processEq (buffer);
    processToneStack (buffer);
    applyDriveCompensation (buffer);
    masterGain.process (context);
    processReverb (block);
    outputGain.process (context);
}

void VirtualAmplifierProcessor::storeOutputLevels (float left, float right) noexcept
{
    outputLevelLeft.store (left);
    outputLevelRight.store (right);
}

// Looks first and writes only if something is bad, so a normal block is left untouched. Returns
// whether any sample was replaced.
bool VirtualAmplifierProcessor::sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept
{
    bool bad = false;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* x = buffer.getReadPointer (ch);
        // The negated comparison also catches NaN, which a plain "greater than" test would let
        // through.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            bad |= ! (std::abs (x[i]) <= maxSaneInput);
    }

    if (! bad)
        return false;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (x[i]) <= maxSaneInput))
                x[i] = 0.0f; // clamped, it would still fill the delay and the envelopes with garbage
    }

    return true;
}

// Stages with sample history are reset outright, while the followers below are replaced only if
// they are no longer finite, so healthy ones carry on from where they were.
void VirtualAmplifierProcessor::recoverFromNonFiniteState() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();

    preampChain.reset();
    cabinetChain.reset();
    cabinetConvolution.reset();
    reverbUnit.reset();
    pedalCompressor.reset();
    boostHighPass.reset();
    boostLowPass.reset();
    distortionLowPass.reset();
    pedalChorus.reset();
    delayLineLeft.reset();
    delayLineRight.reset();

    for (auto& f : toneStack) f.reset();
    for (auto& f : eqFilters) f.reset();

    auto finiteOr = [] (float& v, float fallback) { if (! std::isfinite (v)) v = fallback; };
    finiteOr (gateEnvelope, 0.0f);
    finiteOr (gateGain, 0.0f);
    finiteOr (inputSagEnvelope, 0.0f);
    finiteOr (limiterEnvelope, 0.0f);
    // Falls back to 1, meaning no reduction, whereas the gate's gain falls back to 0 and reopens
    // at its attack rate.
    finiteOr (limiterGain, 1.0f);
}

void VirtualAmplifierProcessor::applyNoiseGate (juce::AudioBuffer<float>& buffer)
{
    const float sr = (float) getSampleRate();
    // Maps the setting onto a narrower range: -100 stays at -100 dB, -50 gives -74 dB and 0 gives
    // -48 dB, a linear threshold of about 0.004. At the bottom the threshold becomes exactly 0, so
    // any envelope above zero opens the gate.
    const float thresholdDb = (valueOf (raw.gate) + 100.0f) * 0.52f - 100.0f;
    const float threshold = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f;
    // The attack and release rates serve both the envelope and the gain that follows it, so the
    // gate opens fast and closes slowly.
    const float attack = onePoleCoefficient (sr, 0.005f);
    const float release = onePoleCoefficient (sr, 0.15f);

    const int numChannels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The loudest channel drives one gain shared by all the input channels, which keeps the
        // stereo balance steady as the gate moves.
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (channels[ch][i]));

        // Written as a blend rather than "+= (peak - env) * c": with denormals flushed, the
        // step of the latter underflows to zero near 1e-35 and the envelope never reaches 0,
        // which would keep a -100 dB gate open on digital silence for ever.
        const float envelopeCoefficient = peak > gateEnvelope ? attack : release;
        gateEnvelope = gateEnvelope * (1.0f - envelopeCoefficient) + peak * envelopeCoefficient;

        // The target is only ever open or closed; the blend below turns that jump into a fade and
        // keeps the gain between 0 and 1.
        const float target = gateEnvelope > threshold ? 1.0f : 0.0f;
        const float gainCoefficient = target > gateGain ? attack : release;
        gateGain = gateGain * (1.0f - gainCoefficient) + target * gainCoefficient;

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gateGain;
    }
}

void VirtualAmplifierProcessor::applyInputSag (juce::AudioBuffer<float>& buffer)
{
    const float sr = (float) getSampleRate();

    if (gateEnvelope > 0.01f)
        inputSagEnvelope += (gateEnvelope - inputSagEnvelope) * onePoleCoefficient (sr, 0.01f);
    else
        inputSagEnvelope += (0.0f - inputSagEnvelope) * onePoleCoefficient (sr, 0.05f);

    // One gain for the whole buffer, with the cut capped at 0.3. An envelope of 0.4 gives a gain
    // of 0.8; from 0.6 upwards it stays at 0.7.
    applyBlockGain (buffer, 1.0f - juce::jmin (0.3f, 0.5f * inputSagEnvelope));
}
