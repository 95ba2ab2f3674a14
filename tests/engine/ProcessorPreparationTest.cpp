// The delay hosts are told about must be the delay the whole chain adds.
#include "StageTestSupport.h"

#include "cabinet/CabinetVoicings.h"

#include <random>

using namespace testing_support;

namespace
{
// A periodic multi-sine below 8 kHz: it can be written down exactly at any rate, so the
// preamp's filters can be run at four times the rate without an oversampler.
struct MultiSine
{
    MultiSine (double baseRate, int period, float peak) : rate (baseRate), length (period)
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<double> phase (0.0, juce::MathConstants<double>::twoPi);
        for (int k = 3; k * baseRate / period < 8000.0; ++k)
            partials.push_back ({ k * baseRate / period, phase (rng) });
        amplitude = peak / std::sqrt ((double) partials.size());
    }

    float at (double t) const
    {
        double v = 0.0;
        for (const auto& p : partials)
            v += std::sin (juce::MathConstants<double>::twoPi * p.frequency * t + p.phase);
        return (float) (amplitude * v);
    }

    struct Partial { double frequency, phase; };
    std::vector<Partial> partials;
    double rate, amplitude = 0.0;
    int length;
};

// Every filter of the chain at the settings used below, with no oversampler: the preamp's
// three filters at four times the rate on the exactly written 4x signal (the shapers are
// linear gains at this level), then the cabinet and the tone stack's mid band.
std::vector<float> latencyFreeModel (const MultiSine& signal, int numSamples)
{
    using Svf = juce::dsp::StateVariableTPTFilter<float>;
    const double rate = signal.rate;

    Svf highPass, lowPassA, lowPassB;
    for (auto* f : { &highPass, &lowPassA, &lowPassB })
        f->prepare ({ 4.0 * rate, 1, 1 });
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (Preamp::highPassHz);
    highPass.setResonance (Preamp::highPassResonance);
    lowPassA.setCutoffFrequency (Preamp::lowPassAHz);
    lowPassB.setCutoffFrequency (Preamp::lowPassBHz);

    const auto& voicing = CabinetVoicings::table[0];
    Svf cabinetHighPass, cabinetLowPass1, cabinetLowPass2;
    for (auto* f : { &cabinetHighPass, &cabinetLowPass1, &cabinetLowPass2 })
    {
        f->prepare ({ rate, 1, 1 });
        f->setCutoffFrequency (voicing.lowPassHz);
    }
    cabinetHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    cabinetHighPass.setCutoffFrequency (voicing.highPassHz);

    std::array<juce::IIRFilter, 5> peaks;
    for (size_t k = 0; k < 4; ++k)
    {
        const auto& p = voicing.peaks[k];
        peaks[k].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, p.frequency, p.q,
                                                                          std::pow (10.0f, p.gainDb / 20.0f)));
    }
    // With every tone knob at 5 only the mid band is not flat.
    const auto mid = ParameterMapping::map (stage_testing::knobs ({ { ParamIndex::bass, 5.0f }, { ParamIndex::mid, 5.0f },
                                                                    { ParamIndex::treble, 5.0f }, { ParamIndex::presence, 5.0f } }))
                         .toneStack.mid;
    peaks[4].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, mid.frequencyHz, ToneStack::midQ, mid.gain));

    std::vector<float> out ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        float y = 0.0f;
        for (int phase = 0; phase < 4; ++phase)
        {
            const float x = signal.at ((4.0 * n + phase) / (4.0 * rate));
            const float v = lowPassB.processSample (0, lowPassA.processSample (0, highPass.processSample (0, x)));
            if (phase == 0)
                y = v;
        }

        y = cabinetLowPass2.processSample (0, cabinetLowPass1.processSample (0, cabinetHighPass.processSample (0, y)));
        for (auto& p : peaks)
            y = p.processSingleSampleRaw (y);
        out[(size_t) n] = y;
    }
    return out;
}

// The lag, within [from, to], at which `delayed` best matches `reference`, to a fraction of
// a sample (parabola through the correlation peak).
double bestLag (const std::vector<float>& reference, const std::vector<float>& delayed, int start, int length,
                int from, int to)
{
    std::vector<double> correlation;
    for (int lag = from; lag <= to; ++lag)
    {
        double sum = 0.0;
        for (int n = start; n < start + length; ++n)
            sum += (double) delayed[(size_t) n] * reference[(size_t) (n - lag)];
        correlation.push_back (sum);
    }

    const auto peak = (int) (std::max_element (correlation.begin() + 1, correlation.end() - 1) - correlation.begin());
    const double a = correlation[(size_t) peak - 1], b = correlation[(size_t) peak], c = correlation[(size_t) peak + 1];
    return from + peak + 0.5 * (a - c) / (a - 2.0 * b + c);
}
} // namespace

TEST (Latency, WholeChainDelayIsTheReportedLatency)
{
    // Clean, drive 0, gate open, a quiet signal: every stage is linear or nearly so, and the
    // chain's output must be the latency-free model's output delayed by the reported figure.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int numSamples = (int) (0.5 * rate);
        const MultiSine signal (rate, 512, 0.01f);
        const auto model = latencyFreeModel (signal, numSamples);

        for (int blockSize : { 32, 128, 512 })
        {
            VirtualAmplifierProcessor p;
            prepare (p, rate, blockSize);
            setParam (p, ParamIDs::clean, 1.0f);
            setParam (p, ParamIDs::drive, 0.0f);
            setParam (p, ParamIDs::gate, -100.0f);
            for (auto* id : { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::presence })
                setParam (p, id, 5.0f);

            juce::AudioBuffer<float> buffer (2, numSamples);
            for (int n = 0; n < numSamples; ++n)
                buffer.setSample (0, n, signal.at (n / rate));
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
            processInBlocks (p, buffer, blockSize);

            const std::vector<float> output (buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples);

            // Past the gate's attack, the level compensation's fade-in and the filters' settling.
            const double delay = bestLag (model, output, numSamples / 2, 8192, 40, 80);
            EXPECT_NEAR (delay, p.getLatencySamples(), 1.0) << "rate " << rate << ", block " << blockSize;
            // The two half-band stages delay by 59.5 samples; hosts are told 60.
            EXPECT_NEAR (delay, 59.5, 0.1) << "rate " << rate << ", block " << blockSize;
            EXPECT_EQ (p.getLatencySamples(), 60);
        }
    }
}
