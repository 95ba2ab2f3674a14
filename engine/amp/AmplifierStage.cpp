// Input limiter, 4x preamp, tone stack, drive compensation, master and output gains.
#include "../VirtualAmplifierProcessor.h"

void VirtualAmplifierProcessor::updateParameters()
{
    const double sr = getSampleRate();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // rates.
    if (! (sr > 0.0))
        return;

    const float drive = valueOf (raw.drive);
    const bool clean = isOn (raw.clean);

    // Drive 5 with input 0 gives about 27.8 dB, and the clean switch takes that down to about -7.2
    // dB. Each dB of input adds 0.75 dB.
    preampChain.setGainDecibels (5.55812931f * drive + 0.75f * valueOf (raw.input)
                                 - (clean ? 35.0f : 0.0f));
    // The knob's travel is squeezed to 0.55 around -48 dB and then lifted by a fixed amount:
    // master 0 gives 26.4 - 48 + 6.67, about -14.9 dB.
    masterGain.setGainDecibels ((valueOf (raw.master) + 48.0f) * 0.55f - 48.0f + 6.67296982f);
    outputGain.setGainDecibels (valueOf (raw.output));

    updateToneStack (sr);

    const int cabinet = currentCabinetIndex();
    if (cabinet != lastCabinetIndex)
    {
        // The custom index has no filters to design, yet it is still remembered below. Going from
        // cabinet 2 to the custom one and back to 2 therefore counts as a change and designs the
        // filters again.
        if (cabinet < ParameterTable::customIrCabinetIndex)
            updateCabinetFilters (cabinet, sr);
        lastCabinetIndex = cabinet;
    }

    updateReverbSettings();
    updateEqFilters (sr);
}

void VirtualAmplifierProcessor::updateToneStack (double sampleRate)
{
    const float bass = valueOf (raw.bass), mid = valueOf (raw.mid);
    const float treble = valueOf (raw.treble), presence = valueOf (raw.presence);

    // The same inputs give the same coefficients: skip the trigonometry.
    const auto& last = toneStackInputs;
    if (bass == last.bass && mid == last.mid && treble == last.treble && presence == last.presence
        && sampleRate == last.sampleRate)
        return;
    // last refers to this same object, so the store has to come after the comparison. The rate
    // belongs to the key because every coefficient depends on it.
    toneStackInputs = { bass, mid, treble, presence, sampleRate };

    // The bass knob is compressed towards its middle and pulls the mids down as it rises.
    const float bassC = 0.55f * (bass - 5.0f) + 5.0f;

    // Gains are linear factors, and at 5 the three shelves are neutral. Bass 10 gives bassC 7.75:
    // the low shelf sits at 120 Hz with a factor of about 4.57, while the mid factor is scaled by
    // 1 - 0.155 = 0.845. The array order is the band order in toneStack.
    const std::array<juce::IIRCoefficients, 4> coefficients {
        juce::IIRCoefficients::makeLowShelf (sampleRate, 80.0f + 4.0f * bass, 0.707f,
                                             std::pow (10.0f, 0.24f * (bassC - 5.0f))),
        juce::IIRCoefficients::makePeakFilter (sampleRate, 800.0f + 20.0f * mid, 0.5f,
                                               std::pow (10.0f, 0.15f * 0.55f * (mid - 5.0f)) * (1.0f - 0.02f * bassC)),
        juce::IIRCoefficients::makeHighShelf (sampleRate, 2000.0f + 300.0f * treble, 0.6f,
                                              std::pow (10.0f, 0.16f * (treble - 5.0f))),
        juce::IIRCoefficients::makeHighShelf (sampleRate, 3000.0f + 300.0f * presence, 0.6f,
                                              std::pow (10.0f, 0.2f * (presence - 5.0f)))
    };

    for (size_t band = 0; band < coefficients.size(); ++band)
        toneStack[band].setCoefficients (coefficients[band]);
}

float VirtualAmplifierProcessor::getLimiterThresholdDb() const
{
    // Drive 5 and input 4 give -2.5 - 2.5 - 0.6 = -5.6 dB, or -3.6 dB when clean. A negative input
    // setting does not raise the threshold. Clean at drive 0 and input 0 would reach -0.5 dB and
    // is held at -1.5.
    float thresholdDb = -2.5f - 5.0f * (valueOf (raw.drive) / 10.0f)
                        - 0.2f * juce::jmax (0.0f, 0.75f * valueOf (raw.input));
    if (isOn (raw.clean))
        thresholdDb += 2.0f;
    return juce::jlimit (-12.0f, -1.5f, thresholdDb);
}

void VirtualAmplifierProcessor::inputLimiter (juce::AudioBuffer<float>& buffer)
{
    const float sr = (float) (preparedSampleRate > 0.0 ? preparedSampleRate : getSampleRate());
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (! (sr > 0.0f) || numChannels == 0 || numSamples == 0)
        return;

    const float thresholdDb = getLimiterThresholdDb();
    const float ceiling = std::pow (10.0f, thresholdDb / 20.0f);
    // The knee opens 6 dB under the threshold, at about half the ceiling.
    const float kneeStart = std::pow (10.0f, (thresholdDb - 6.0f) / 20.0f);
    const float kneeWidth = juce::jmax (1.0e-6f, ceiling - kneeStart);

    const float attack = onePoleCoefficient (sr, 0.0006f);
    const float fastRelease = onePoleCoefficient (sr, 0.04f);
    const float slowRelease = onePoleCoefficient (sr, 0.18f);
    const float gainFall = onePoleCoefficient (sr, 0.0004f);
    const float gainRise = onePoleCoefficient (sr, 0.02f);

    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        // The loudest channel drives one envelope and one gain for all channels, so gain reduction
        // does not shift the stereo image. Both values carry over from block to block.
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, std::abs (channels[ch][i]));

        float c;
        // With the envelope at 1.0, a peak of 1.2 attacks, 0.5 lies below 0.55 and releases fast,
        // and 0.8 releases slowly.
        if (peak > limiterEnvelope)                c = attack;
        else if (0.55f * limiterEnvelope > peak)   c = fastRelease;
        else                                       c = slowRelease;
        limiterEnvelope += (peak - limiterEnvelope) * c;

        float target = 1.0f;
        const float e = limiterEnvelope;
        if (e > kneeStart)
        {
            // From the ceiling upwards this value stands, so the target is ceiling / e: an
            // envelope at twice the ceiling asks for a gain of 0.5.
            float wanted = ceiling;
            if (e < ceiling)
            {
                const float u = (e - kneeStart) / kneeWidth;
                wanted = u * u * (ceiling - e) + e;
            }
            target = wanted / juce::jmax (1.0e-6f, e);
        }

        // The gain is smoothed as well as the envelope, so a sudden peak can still pass the
        // ceiling for some samples; the soft clip below catches those.
        limiterGain += (target - limiterGain) * (limiterGain > target ? gainFall : gainRise);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float y = channels[ch][i] * limiterGain;
            const float magnitude = std::abs (y);

            if (magnitude > ceiling)
            {
                // Starts exactly at the ceiling, so there is no step, and never goes beyond 1.15
                // times it. A sample at twice the ceiling comes out at 1 + 0.15 * tanh(0.85),
                // about 1.10 times the ceiling. copysign then restores the polarity.
                const float soft = ceiling + 0.15f * ceiling
                                   * std::tanh (0.85f * (magnitude - ceiling) / juce::jmax (1.0e-6f, ceiling));
                channels[ch][i] = std::copysign (soft, y);
            }
            else
            {
                channels[ch][i] = y;
            }
        }
    }
}

void VirtualAmplifierProcessor::processPreamp (juce::dsp::AudioBlock<float> block)
{
    // The returned block points into the oversampler's own buffer. The preamp works on it in
    // place, and processSamplesDown reads that buffer back into block, so the three calls must
    // stay in this order.
    auto upsampled = oversampler->processSamplesUp (block);
    preampChain.process (upsampled);
    oversampler->processSamplesDown (block);
}

void VirtualAmplifierProcessor::processToneStack (juce::AudioBuffer<float>& buffer)
{
    // At most two channels, as the filters take a left and a right pointer; with one, the right is
    // null.
    const int numChannels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), 2);

    // The four bands always receive coefficients together, at the end of the first preparation.
    if (numChannels < 1 || buffer.getNumSamples() == 0 || ! toneStack[0].isActive())
        return;

    StereoFilters::processSeries (toneStack, buffer.getWritePointer (0),
                                  numChannels > 1 ? buffer.getWritePointer (1) : nullptr, buffer.getNumSamples());
}

float VirtualAmplifierProcessor::getDriveCompensationGain() const
{
    const bool clean = isOn (raw.clean);
    // Falls as drive rises, offsetting part of the preamp's gain: drive 5 gives -8.9 dB, a factor
    // of about 0.36. Clean adds 20 dB and then the 0.9 below, giving about 3.24.
    float x = -1.377f * valueOf (raw.drive);
    if (clean)
        x += 20.0f;
    x -= 2.0f;

    // At -100 dB or lower, and for NaN, the gain is plain zero.
    float gain = x > -100.0f ? std::pow (10.0f, x / 20.0f) : 0.0f;
    if (clean)
        gain *= 0.9f;
    return gain;
}

void VirtualAmplifierProcessor::applyDriveCompensation (juce::AudioBuffer<float>& buffer)
{
    applyBlockGain (buffer, getDriveCompensationGain());
}

float VirtualAmplifierProcessor::getPreampGainLinear() const noexcept
{
    return preampChain.getGainLinear();
}

// These corner frequencies depend on no parameter, which is why updateParameters does not touch
// them. The low-passes are given no resonance here and keep the one they have.
void VirtualAmplifierProcessor::setPreampFilters()
{
    auto& highPass = preampChain.preampHighPass;
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (720.0f);
    highPass.setResonance (0.707f);

    auto& lowPassA = preampChain.preampLowPassA;
    lowPassA.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPassA.setCutoffFrequency (6500.0f);

    auto& lowPassB = preampChain.preampLowPassB;
    lowPassB.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPassB.setCutoffFrequency (12000.0f);
}
