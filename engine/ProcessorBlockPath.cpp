// The road of one audio block: guard, parameters, power switch, the rig in prepared-size
// pieces, then the meters and the check that nothing came out broken.
#include "ParameterMapping.h"
#include "VirtualAmplifierProcessor.h"

namespace
{
// Anything beyond +60 dBFS (or not a number at all) is a broken source, not a guitar.
constexpr float maxSaneInput = 1000.0f;

float peakAndFiniteness (const float* samples, int numSamples, bool& finite) noexcept
{
    float peak = 0.0f;
    bool ok = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = std::abs (samples[i]);
        ok = ok && (a <= std::numeric_limits<float>::max());
        peak = juce::jmax (peak, a);
    }

    finite = finite && ok;
    return peak;
}

// Silences samples that are not numbers or absurdly loud: clamped, they would still fill the
// delay and the envelopes with garbage.
void sanitiseInput (juce::dsp::AudioBlock<float> block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        bool bad = false;
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            bad |= ! (std::abs (x[i]) <= maxSaneInput);

        if (bad)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                if (! (std::abs (x[i]) <= maxSaneInput))
                    x[i] = 0.0f;
    }
}
} // namespace

ParameterValues VirtualAmplifierProcessor::currentValues() const noexcept
{
    ParameterValues values;
    for (size_t i = 0; i < parameterValues.size(); ++i)
        values.set ((ParamIndex) i, parameterValues[i]->load (std::memory_order_relaxed));
    return values;
}

void VirtualAmplifierProcessor::updateParameters()
{
    if (! chain.isPrepared())
        return;

    auto params = ParameterMapping::map (currentValues());
    params.reverb.active = params.reverb.active && isPrepared.load();
    chain.setParameters (params);
}

void VirtualAmplifierProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    spreadInputOverOutputs (buffer);

    if (reverbClearRequested.exchange (false))
        chain.getReverb().reset();

    updateParameters();

    // Off (or NaN from a host): the input passes, as late as the amplifier would be.
    if (! (parameterValues[(size_t) ParamIndex::power]->load() > 0.5f))
    {
        processBypassed (buffer);
        return;
    }
    wasBypassed = false;

    if (! chain.isPrepared() || numSamples == 0)
        return; // never prepared: nothing is sized yet

    // Only the channels the stages were prepared for are processed.
    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    processGuarded (buffer, numChannels);
}

void VirtualAmplifierProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    spreadInputOverOutputs (buffer);
    processBypassed (buffer);
}

void VirtualAmplifierProcessor::spreadInputOverOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // A mono guitar on a stereo output is one signal heard on both sides; other surplus
    // outputs are cleared.
    for (int ch = numInputs; ch < numOutputs; ++ch)
    {
        if (numInputs == 1)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);
        else
            buffer.clear (ch, 0, numSamples);
    }
}

void VirtualAmplifierProcessor::processBypassed (juce::AudioBuffer<float>& buffer)
{
    // The host shifts our output back by the latency we report: the dry signal must be as late.
    if (bypassDelay.getDelay() == 0)
        return;

    if (! wasBypassed)
        bypassDelay.reset(); // no stale tail from an earlier bypass
    wasBypassed = true;

    const auto numChannels = (size_t) juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());
    bypassDelay.process (juce::dsp::AudioBlock<float> (buffer.getArrayOfWritePointers(), numChannels,
                                                       (size_t) buffer.getNumSamples()));
}

void VirtualAmplifierProcessor::processGuarded (juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int numSamples = buffer.getNumSamples();
    juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    // Hosts may hand us blocks longer than announced: they are taken in prepared-size pieces.
    const int chunkSize = juce::jmax (1, preparedBlockSize);
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        auto piece = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (chunkSize, numSamples - start));
        sanitiseInput (piece);
        chain.process (piece);
    }

    bool finite = true;
    float left = 0.0f, right = 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float peak = peakAndFiniteness (buffer.getReadPointer (ch), numSamples, finite);
        if (ch == 0) left = peak;
        if (ch == 1) right = peak;
    }

    if (! finite)
    {
        // A poisoned state would keep the rig silent for good: start the stages afresh.
        chain.reset();
        whole.clear();
        left = right = 0.0f;
    }

    const int totalOutputs = getTotalNumOutputChannels();
    if (totalOutputs < 1 || numChannels < 1) left = 0.0f;
    if (totalOutputs < 2 || numChannels < 2) right = left;

    storeOutputLevels (left, right);
}

void VirtualAmplifierProcessor::storeOutputLevels (float left, float right) noexcept
{
    outputLevelLeft.store (left);
    outputLevelRight.store (right);
}
