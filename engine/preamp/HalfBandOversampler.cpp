// Eight- and sixteen-lane values pass only between functions inlined into one kernel.
#pragma GCC diagnostic ignored "-Wpsabi"

// The 4x FIR oversampler as block convolutions. The sums run in the same order as in
// juce::dsp::Oversampling2TimesEquirippleFIR, so the output is the same sample for sample.
#include "HalfBandOversampler.h"
#include "../dsp/KernelVersions.h"
#include "../dsp/SimdMath.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
// Floats past the block at the end of the history lines: the sliding kernel's last window
// reaches up to one 16-lane vector past the last tap it uses.
constexpr size_t padding = 16;

// The transition widths and stopband levels juce::dsp::Oversampling uses for half-band
// equiripple FIR stages with maximum quality; computed in float as it does.
struct StageDesign { float transitionWidth, stopbandDb; };

StageDesign stageDesign (int stage, bool upsampling)
{
    const auto n = (float) stage;
    const float width = (upsampling ? 0.10f : 0.12f) * (stage == 0 ? 0.5f : 1.0f);
    const float startDb = upsampling ? -90.0f : -75.0f;
    return { width, startDb + 10.0f * n };
}

template <typename V>
constexpr size_t lanesOf = sizeof (V) / sizeof (float);

// out[i] = sum over j of fir[2j] * (line[i + j] + line[half + i - j]), j ascending from a sum of
// 0, for 0 <= i < count: the symmetric half of a half-band filter on a contiguous history line.
// A few vectors of outputs at a time stay in registers over all the taps, so that each tap
// costs two loads and no store; the outputs after the last whole vector are summed one by one,
// in the same order.
template <typename V, size_t vectorsPerPass>
forcedinline void symmetricPairsAs (const float* __restrict line, const float* __restrict fir, size_t half,
                                    float* __restrict out, size_t count) noexcept
{
    constexpr size_t width = lanesOf<V>;
    const size_t pairs = (half + 1) / 2;

    auto sumVectors = [&] (size_t i, auto numVectors)
    {
        constexpr size_t n = decltype (numVectors)::value;
        V sum[n] {};
        for (size_t j = 0; j < pairs; ++j)
        {
            const float f = fir[2 * j];
            // Unrolled, so that the sums stay in registers rather than in the array.
           #pragma GCC unroll 16
            for (size_t r = 0; r < n; ++r)
            {
                V older, newer;
                std::memcpy (&older, line + i + j + r * width, sizeof (V));
                std::memcpy (&newer, line + half + i - j + r * width, sizeof (V));
                sum[r] += (older + newer) * f;
            }
        }
        std::memcpy (out + i, sum, sizeof (sum));
    };

    size_t i = 0;
    for (; i + vectorsPerPass * width <= count; i += vectorsPerPass * width)
        sumVectors (i, std::integral_constant<size_t, vectorsPerPass> {});
    for (; i + width <= count; i += width)
        sumVectors (i, std::integral_constant<size_t, 1> {});

    for (; i < count; ++i)
    {
        float sum = 0.0f;
        for (size_t j = 0; j < pairs; ++j)
            sum += (line[i + j] + line[half + i - j]) * fir[2 * j];
        out[i] = sum;
    }
}

// Lanes shift .. shift + width - 1 of lo followed by hi: the window `shift` floats on from lo.
template <size_t shift, typename V, size_t... lane>
forcedinline V window (V lo, V hi, std::index_sequence<lane...>) noexcept
{
    return __builtin_shufflevector (lo, hi, (lane + shift)...);
}

// f (shift) for each shift in turn, as a compile-time constant.
template <typename F, size_t... shift>
forcedinline void forEachShift (F&& f, std::index_sequence<shift...>) noexcept
{
    (f (std::integral_constant<size_t, shift> {}), ...);
}

// symmetricPairsAs with the same sums in the same order, for a machine whose unaligned loads of
// a whole vector cross a cache line at almost every offset: the older half of the taps comes
// from vectors loaded once per `width` taps and shifted in registers, so that only the newer
// half is loaded per tap.
template <typename V, size_t vectorsPerPass>
forcedinline void symmetricPairsSliding (const float* __restrict line, const float* __restrict fir, size_t half,
                                         float* __restrict out, size_t count) noexcept
{
    constexpr size_t width = lanesOf<V>;
    const size_t pairs = (half + 1) / 2;

    auto sumVectors = [&] (size_t i, auto numVectors)
    {
        constexpr size_t n = decltype (numVectors)::value;
        V sum[n] {};
        for (size_t first = 0; first < pairs; first += width)
        {
            V blocks[n + 1];
           #pragma GCC unroll 16
            for (size_t r = 0; r <= n; ++r)
                std::memcpy (&blocks[r], line + i + first + r * width, sizeof (V));

            auto tap = [&] (auto shift)
            {
                constexpr size_t m = decltype (shift)::value;
                const size_t j = first + m;
                if (j >= pairs)
                    return;
                const float f = fir[2 * j];
               #pragma GCC unroll 16
                for (size_t r = 0; r < n; ++r)
                {
                    const V older = window<m> (blocks[r], blocks[r + 1], std::make_index_sequence<width> {});
                    V newer;
                    std::memcpy (&newer, line + half + i - j + r * width, sizeof (V));
                    sum[r] += (older + newer) * f;
                }
            };
            forEachShift (tap, std::make_index_sequence<width> {});
        }
        std::memcpy (out + i, sum, sizeof (sum));
    };

    size_t i = 0;
    for (; i + vectorsPerPass * width <= count; i += vectorsPerPass * width)
        sumVectors (i, std::integral_constant<size_t, vectorsPerPass> {});
    for (; i + width <= count; i += width)
        sumVectors (i, std::integral_constant<size_t, 1> {});

    for (; i < count; ++i)
    {
        float sum = 0.0f;
        for (size_t j = 0; j < pairs; ++j)
            sum += (line[i + j] + line[half + i - j]) * fir[2 * j];
        out[i] = sum;
    }
}

forcedinline void symmetricPairsBaseline (const float* line, const float* fir, size_t half, float* out, size_t count) noexcept
{
    symmetricPairsAs<SimdMath::Vec, 4> (line, fir, half, out, count);
}

#if BRONTAL_X86_KERNELS
forcedinline void symmetricPairsAvx2 (const float* line, const float* fir, size_t half, float* out, size_t count) noexcept
{
    symmetricPairsAs<SimdMath::Vec8, 8> (line, fir, half, out, count);
}

forcedinline void symmetricPairsAvx512 (const float* line, const float* fir, size_t half, float* out, size_t count) noexcept
{
    symmetricPairsSliding<SimdMath::Vec16, 4> (line, fir, half, out, count);
}
#else
constexpr auto symmetricPairsAvx2 = symmetricPairsBaseline;
constexpr auto symmetricPairsAvx512 = symmetricPairsBaseline;
#endif

void symmetricPairs (const float* line, const float* fir, size_t half, float* out, size_t count) noexcept
{
    KernelVersions::run<symmetricPairsBaseline, symmetricPairsAvx2, symmetricPairsAvx512> (line, fir, half, out, count);
}

// The element-wise steps around the sums, at each build's width too.
forcedinline void doubledKernel (const float* __restrict in, float* __restrict line, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
        line[i] = 2.0f * in[i];
}

forcedinline void interleaveKernel (const float* __restrict even, const float* __restrict delayed, float centre,
                                    float* __restrict out, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        out[2 * i] = even[i];
        out[2 * i + 1] = delayed[i] * centre;
    }
}

forcedinline void splitKernel (const float* __restrict in, float* __restrict even, float* __restrict odd, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
}

forcedinline void addCentreKernel (const float* __restrict odd, float centre, float* __restrict out, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] += odd[i] * centre;
}
} // namespace

std::vector<float> HalfBandOversampler::designCoefficients (int stage, bool upsampling)
{
    const auto design = stageDesign (stage, upsampling);
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (
        design.transitionWidth, design.stopbandDb);
    const auto* raw = coefficients->getRawCoefficients();
    return std::vector<float> (raw, raw + coefficients->getFilterOrder() + 1);
}

HalfBandOversampler::HalfBandOversampler (size_t channels, size_t maximumBlockSize)
    : numChannels (juce::jmax ((size_t) 1, channels)), maxBlockSize (juce::jmax ((size_t) 1, maximumBlockSize))
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        const size_t stageInput = maxBlockSize << stage; // samples entering this stage's upsampler
        up[stage].prepare (designCoefficients (stage, true), numChannels, stageInput);
        down[stage].prepare (designCoefficients (stage, false), numChannels, stageInput);

        // As juce::dsp::Oversampling sums it: each stage's latency at its own rate, in float.
        const auto stageLatency = (float) (2 * up[stage].half + 2 * down[stage].half) * 0.5f;
        latency += stageLatency / (float) (2 << stage);
    }

    twice.setSize ((int) numChannels, (int) (2 * maxBlockSize));
    fourTimes.setSize ((int) numChannels, (int) (4 * maxBlockSize));
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : up)   stage.reset();
    for (auto& stage : down) stage.reset();
    twice.clear();
    fourTimes.clear();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const size_t n = juce::jmin ((size_t) input.getNumSamples(), maxBlockSize);
    const size_t channels = juce::jmin ((size_t) input.getNumChannels(), numChannels);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        up[0].process (input.getChannelPointer (ch), twice.getWritePointer ((int) ch), n, ch);
        up[1].process (twice.getReadPointer ((int) ch), fourTimes.getWritePointer ((int) ch), 2 * n, ch);
    }

    return juce::dsp::AudioBlock<float> (fourTimes).getSubsetChannelBlock (0, channels).getSubBlock (0, 4 * n);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const size_t n = juce::jmin ((size_t) output.getNumSamples(), maxBlockSize);
    const size_t channels = juce::jmin ((size_t) output.getNumChannels(), numChannels);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        down[1].process (fourTimes.getReadPointer ((int) ch), twice.getWritePointer ((int) ch), 2 * n, ch);
        down[0].process (twice.getReadPointer ((int) ch), output.getChannelPointer (ch), n, ch);
    }
}

//==============================================================================
void HalfBandOversampler::UpStage::prepare (std::vector<float> coefficients, size_t channels, size_t maxInput)
{
    fir = std::move (coefficients);
    half = (fir.size() - 1) / 2;
    history.assign (channels, std::vector<float> (half + maxInput + padding, 0.0f));
    even.assign (maxInput + padding, 0.0f);
}

void HalfBandOversampler::UpStage::reset() noexcept
{
    for (auto& line : history)
        std::fill (line.begin(), line.end(), 0.0f);
}

void HalfBandOversampler::UpStage::process (const float* in, float* out, size_t numIn, size_t channel) noexcept
{
    float* line = history[channel].data();

    // The input enters doubled, as in juce::dsp::Oversampling's zero-stuffing (exact in binary floating point).
    KernelVersions::run<doubledKernel> (in, line + half, numIn);

    symmetricPairs (line, fir.data(), half, even.data(), numIn);

    // The odd phase is the centre tap alone: the input delayed by (half - 1) / 2.
    const float centre = fir[half];
    const float* delayed = line + half - (half - 1) / 2;
    KernelVersions::run<interleaveKernel> (even.data(), delayed, centre, out, numIn);

    std::copy (line + numIn, line + numIn + half, line);
}

//==============================================================================
void HalfBandOversampler::DownStage::prepare (std::vector<float> coefficients, size_t channels, size_t maxOutput)
{
    fir = std::move (coefficients);
    half = (fir.size() - 1) / 2;
    evenHistory.assign (channels, std::vector<float> (half + maxOutput + padding, 0.0f));
    oddHistory.assign (channels, std::vector<float> ((half + 1) / 2 + maxOutput + padding, 0.0f));
}

void HalfBandOversampler::DownStage::reset() noexcept
{
    for (auto* lines : { &evenHistory, &oddHistory })
        for (auto& line : *lines)
            std::fill (line.begin(), line.end(), 0.0f);
}

void HalfBandOversampler::DownStage::process (const float* in, float* out, size_t numOut, size_t channel) noexcept
{
    float* evenLine = evenHistory[channel].data();
    float* oddLine = oddHistory[channel].data();
    const size_t oddDelay = (half + 1) / 2;

    KernelVersions::run<splitKernel> (in, evenLine + half, oddLine + oddDelay, numOut);

    symmetricPairs (evenLine, fir.data(), half, out, numOut);

    // The odd phase meets only the centre tap, added last as juce::dsp::Oversampling adds it.
    const float centre = fir[half];
    KernelVersions::run<addCentreKernel> (oddLine, centre, out, numOut);

    std::copy (evenLine + numOut, evenLine + numOut + half, evenLine);
    std::copy (oddLine + numOut, oddLine + numOut + oddDelay, oddLine);
}
