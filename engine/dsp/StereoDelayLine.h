#pragma once

#include "SimdMath.h"

#include <array>
#include <vector>

// Two channels of juce::dsp::DelayLine<float> with linear interpolation, read and written as
// the lanes of one vector, [L, R, -, -]. Each channel keeps its own read and write positions,
// as the framework's does, so that a mono block moves the left channel's alone. Positions and
// interpolation follow the framework step for step; only the modulo is a compare.
// The channels are stored interleaved: while their positions are in step (every stereo block
// until a mono one comes) a tap of both is one 8-byte load.
class StereoDelayLine
{
public:
    using Vec = SimdMath::Vec;

    // Allocates: never on the audio thread. Clears the line.
    void setMaximumDelayInSamples (int maximumDelay);
    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }
    bool isAllocated() const noexcept { return ! storage.empty(); }

    void reset() noexcept;

    // A delay as the framework's setDelay keeps it: clamped to 0..maximum, then split.
    struct Delay
    {
        int whole = 0;
        float fraction = 0.0f;
    };

    // Which lanes a loop moves: the left alone (a mono block), or both, with positions that
    // may differ or that are known to be in step.
    enum class Lanes { left, both, bothInStep };

    // The storage and positions for one loop over a block, held in locals so that the
    // compiler need not reload them after every store to the audio. Hand it back with commit.
    class Cursor
    {
    public:
        inline Delay split (float delayInSamples) const noexcept
        {
            const auto upper = (float) (size - 1);
            float d = delayInSamples < 0.0f ? 0.0f : (upper < delayInSamples ? upper : delayInSamples);
            d = d >= 0.0f ? d : 0.0f; // NaN
            const int whole = (int) d; // d >= 0: truncation is the framework's floor
            return { whole, d - (float) whole };
        }

        bool inStep() const noexcept { return readPos[0] == readPos[1] && writePos[0] == writePos[1]; }

        // The tap `delay` behind the read position, which then moves on.
        template <Lanes lanes>
        inline Vec pop (Delay delay) noexcept
        {
            Vec a {}, b {};
            const int i = readPos[0] + delay.whole;
            if constexpr (lanes == Lanes::bothInStep)
            {
                a = SimdMath::loadPair (data + 2 * index (i));
                b = SimdMath::loadPair (data + 2 * next (i));
            }
            else
            {
                a[0] = data[2 * index (i)];
                b[0] = data[2 * next (i)];
                if constexpr (lanes == Lanes::both)
                {
                    const int j = readPos[1] + delay.whole;
                    a[1] = data[2 * index (j) + 1];
                    b[1] = data[2 * next (j) + 1];
                }
            }

            readPos[0] = previous (readPos[0]);
            if constexpr (lanes == Lanes::bothInStep)
                readPos[1] = readPos[0];
            else if constexpr (lanes == Lanes::both)
                readPos[1] = previous (readPos[1]);

            return a + delay.fraction * (b - a);
        }

        template <Lanes lanes>
        inline void push (Vec v) noexcept
        {
            if constexpr (lanes == Lanes::bothInStep)
                SimdMath::storePair (data + 2 * writePos[0], v);
            else
                data[2 * writePos[0]] = v[0];

            if constexpr (lanes == Lanes::both)
                data[2 * writePos[1] + 1] = v[1];

            writePos[0] = previous (writePos[0]);
            if constexpr (lanes == Lanes::bothInStep)
                writePos[1] = writePos[0];
            else if constexpr (lanes == Lanes::both)
                writePos[1] = previous (writePos[1]);
        }

    private:
        friend class StereoDelayLine;

        // A read position plus a whole delay is below twice the size: one subtraction wraps it.
        inline int index (int i) const noexcept { return i >= size ? i - size : i; }
        inline int next (int i) const noexcept
        {
            const int j = index (i) + 1;
            return j == size ? 0 : j;
        }
        inline int previous (int i) const noexcept { return (i == 0 ? size : i) - 1; }

        float* data = nullptr; // [L0, R0, L1, R1, ...]
        int size = 4;
        std::array<int, 2> readPos {}, writePos {};
    };

    Cursor cursor() noexcept;
    void commit (const Cursor& c) noexcept;

private:
    std::vector<float> storage;
    int totalSize = 4;
    std::array<int, 2> readPos {}, writePos {};
};
