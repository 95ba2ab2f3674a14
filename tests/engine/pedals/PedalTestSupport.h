#pragma once

// Shared by the pedal tests: knob settings, test material, and a driver that runs a pedal and
// the framework classes it replaces over one stream and compares every sample bit for bit,
// over sample rates, block sizes, knob changes mid-stream, mono and stereo blocks, pauses (a
// pedal switched off), a reset and a new preparation.
#include "StageTestSupport.h"

#include "pedals/chorus/ChorusPedal.h"
#include "pedals/compressor/CompressorPedal.h"
#include "pedals/delay/DelayPedal.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pedal_testing
{
inline juce::AudioBuffer<float> impulse (int channels, int length)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, 0, 1.0f);
    return b;
}

inline juce::AudioBuffer<float> silence (int channels, int length)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    return b;
}

inline Pedalboard::Params pedalsFor (std::initializer_list<std::pair<ParamIndex, float>> changes)
{
    return ParameterMapping::map (stage_testing::knobs (changes)).pedals;
}

// ---- Knob settings, mapped as the parameter table maps the 0..10 knobs ------------------------

inline CompressorPedal::Params compressorAt (float amount, float sustain)
{
    const float a = amount / 10.0f, s = sustain / 10.0f;
    return { -6.0f - 22.0f * a, 1.5f + 6.5f * a, 5.0f + 20.0f * s, 60.0f + 190.0f * s, 4.0f * a };
}

inline ChorusPedal::Params chorusAt (float rate, float depth, float mix, float feedback = 0.05f)
{
    const float d = depth / 10.0f;
    return { 0.1f + 3.9f * rate / 10.0f, d, 7.0f + 10.0f * d, feedback, 0.7f * mix / 10.0f };
}

inline DelayPedal::Params delayAt (float time, float feedback, float mix)
{
    return { 50.0 + 550.0 * (double) (time / 10.0f), 0.75f * feedback / 10.0f, mix / 10.0f };
}

const std::vector<CompressorPedal::Params> compressorSettings {
    compressorAt (5, 5), compressorAt (10, 10), compressorAt (0, 0), compressorAt (10, 0), compressorAt (3, 8),
    { -30.0f, 3.0f, 0.0005f, 0.0f, 1.0f }, // instant attack and release: the envelope is |x|
};

const std::vector<ChorusPedal::Params> chorusSettings {
    chorusAt (3, 5, 5), chorusAt (10, 10, 10), chorusAt (0, 0, 10), chorusAt (10, 0, 0), chorusAt (6, 10, 3),
    chorusAt (2, 7, 10, 0.9f), chorusAt (8, 3, 6, -0.5f),
};

const std::vector<DelayPedal::Params> delaySettings {
    delayAt (4, 3, 3), delayAt (0, 10, 10), delayAt (10, 10, 5), delayAt (10, 0, 0), delayAt (2.5f, 7, 10),
    { 1234.5, 0.5f, 0.5f }, // longer than the line: held at its end
};

// ---- Running both over one stream ----------------------------------------------------------

// Plucked, differently tuned in each channel, with a little noise, and a silent stretch in the
// middle so that envelopes and echoes decay to nothing and start again.
inline juce::AudioBuffer<float> guitarLike (int length, double rate)
{
    juce::AudioBuffer<float> b (2, length);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate, local = std::fmod (t, 0.15);
            const double f0 = (ch == 0 ? 110.0 : 164.8) * (1 + (int) (t / 0.15) % 3);
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (juce::MathConstants<double>::twoPi * f0 * h * local) / h;
            const bool silent = i > length * 4 / 10 && i < length / 2;
            b.setSample (ch, i, silent ? 0.0f : (float) (0.6 * v * std::exp (-8.0 * local)) + noise (rng));
        }
    return b;
}

struct BlockPattern { const char* name; std::vector<int> sizes; };
const BlockPattern blockPatterns[] {
    { "1", { 1 } }, { "7", { 7 } }, { "32", { 32 } }, { "512", { 512 } },
    { "varying", { 1, 300, 7, 0, 512, 64, 3, 129, 33, 480 } },
};

struct Layout
{
    const char* name;
    juce::uint32 preparedChannels;
    int monoEvery;             // every n-th block mono; 0 for never
    juce::uint32 oursMaxBlock; // 0: as announced to both; otherwise shorter than the blocks it gets
};
const Layout layouts[] {
    { "stereo", 2, 0, 0 },
    { "mono", 1, 0, 0 },
    { "stereo with mono blocks", 2, 5, 0 },
    { "blocks longer than prepared", 2, 7, 24 },
};

// Runs both over the same stream block by block; "" when every sample matches bit for bit,
// otherwise where the first one differs.
template <typename Reference, typename Ours, typename Params>
std::string compareStreams (double rate, const BlockPattern& pattern, const Layout& layout,
                            const std::vector<Params>& settings, double seconds)
{
    const int length = (int) (rate * seconds);
    const int changeEvery = (int) (rate * 0.037); // shorter than the 50 ms ramps
    const auto maxBlock = (juce::uint32) *std::max_element (pattern.sizes.begin(), pattern.sizes.end());

    Reference reference;
    Ours ours;
    auto prepareBoth = [&] (double r)
    {
        reference.prepare ({ r, maxBlock, layout.preparedChannels });
        ours.prepare ({ r, layout.oursMaxBlock > 0 ? layout.oursMaxBlock : maxBlock, layout.preparedChannels });
    };
    prepareBoth (rate);

    const auto input = guitarLike (length, rate);
    auto expected = input, actual = input;
    juce::dsp::AudioBlock<float> e (expected), a (actual);

    bool wasReset = false, wasPrepared = false;
    for (int start = 0, index = 0; start < length; ++index)
    {
        const auto n = (size_t) juce::jmin (pattern.sizes[(size_t) index % pattern.sizes.size()], length - start);
        const bool mono = layout.preparedChannels == 1 || (layout.monoEvery > 0 && index % layout.monoEvery == 1);
        const auto channels = (size_t) (mono ? 1 : 2);

        const auto& setting = settings[(size_t) (start / changeEvery) % settings.size()];
        reference.setParameters (setting);
        ours.setParameters (setting);

        if (index % 11 != 10) // now and then the pedal is off: neither runs
        {
            reference.process (e.getSubBlock ((size_t) start, n).getSubsetChannelBlock (0, channels));
            ours.process (a.getSubBlock ((size_t) start, n).getSubsetChannelBlock (0, channels));
        }

        start += (int) n;
        if (! wasReset && start > length * 6 / 10)
        {
            reference.reset();
            ours.reset();
            wasReset = true;
        }
        if (! wasPrepared && start > length * 8 / 10)
        {
            prepareBoth (rate == 44100.0 ? 96000.0 : 44100.0); // keeps the settings in force
            wasPrepared = true;
        }
    }

    for (int ch = 0; ch < (int) layout.preparedChannels; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const float want = expected.getSample (ch, i), got = actual.getSample (ch, i);
            if (std::memcmp (&want, &got, sizeof (float)) != 0)
            {
                std::ostringstream s;
                s << "channel " << ch << " sample " << i << ": framework " << want << ", ours " << got;
                return s.str();
            }
        }
    return {};
}

template <typename Reference, typename Ours, typename Params>
void expectIdenticalEverywhere (const std::vector<Params>& settings, double seconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& pattern : blockPatterns)
            for (const auto& layout : layouts)
                EXPECT_EQ ((compareStreams<Reference, Ours> (rate, pattern, layout, settings, seconds)), "")
                    << rate << " Hz, blocks " << pattern.name << ", " << layout.name;
}
} // namespace pedal_testing
