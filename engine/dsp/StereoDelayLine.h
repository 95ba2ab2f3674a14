#pragma once

#include "SimdMath.h"

#include <array>
#include <vector>

// Two channels of juce::dsp::DelayLine<float> with linear interpolation, read and written as
// the lanes of one vector, [L, R, -, -]. Each channel keeps its own read and write positions,
// as the framework's does, so that a mono block moves the left channel's alone. Positions and
// interpolation follow the framework step for step; only the modulo is a compare.
class StereoDelayLine
{
public:
    using Vec = SimdMath::Vec;

    // Allocates: never on the audio thread. Clears the line.
    void setMaximumDelayInSamples (int maximumDelay);
    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }
    bool isAllocated() const noexcept { return ! storage[0].empty(); }

    void reset() noexcept;

    // A delay as the framework's setDelay keeps it: clamped to 0..maximum, then split.
    struct Delay
    {
        int whole = 0;
        float fraction = 0.0f;
    };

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

        // Both lanes when `stereo`, otherwise the left one alone.
        template <bool stereo>
        inline Vec pop (Delay delay) noexcept
        {
            const Vec a { data[0][index (readPos[0] + delay.whole)], stereo ? data[1][index (readPos[1] + delay.whole)] : 0.0f, 0.0f, 0.0f };
            const Vec b { data[0][next (readPos[0] + delay.whole)], stereo ? data[1][next (readPos[1] + delay.whole)] : 0.0f, 0.0f, 0.0f };
            readPos[0] = previous (readPos[0]);
            if constexpr (stereo)
                readPos[1] = previous (readPos[1]);
            return a + delay.fraction * (b - a);
        }

        template <bool stereo>
        inline void push (Vec v) noexcept
        {
            data[0][writePos[0]] = v[0];
            writePos[0] = previous (writePos[0]);
            if constexpr (stereo)
            {
                data[1][writePos[1]] = v[1];
                writePos[1] = previous (writePos[1]);
            }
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

        std::array<float*, 2> data {};
        int size = 4;
        std::array<int, 2> readPos {}, writePos {};
    };

    Cursor cursor() noexcept;
    void commit (const Cursor& c) noexcept;

private:
    std::array<std::vector<float>, 2> storage;
    int totalSize = 4;
    std::array<int, 2> readPos {}, writePos {};
};
