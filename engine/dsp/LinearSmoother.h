#pragma once

#include <algorithm>
#include <cmath>

// juce::SmoothedValue<float, ValueSmoothingTypes::Linear>: the same state, the same arithmetic
// and so the same values, plus fill(), which writes what the next n calls of getNextValue()
// would return in two plain loops instead of two branches per sample.
class LinearSmoother
{
public:
    explicit LinearSmoother (float initialValue = 0.0f) noexcept : current (initialValue), target (initialValue) {}

    void reset (double sampleRate, double rampLengthSeconds) noexcept
    {
        reset ((int) std::floor (rampLengthSeconds * sampleRate));
    }

    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getTargetValue() const noexcept { return target; }

    float getNextValue() noexcept
    {
        float v;
        fill (&v, 1);
        return v;
    }

    void fill (float* out, int numValues) noexcept
    {
        int i = 0;
        if (countdown > 0)
        {
            // Every value but the last of the ramp is a running sum; the last is the target itself.
            const int steps = std::min (numValues, countdown - 1);
            float value = current;
            for (; i < steps; ++i)
                out[i] = value += step;
            current = value;
            countdown -= steps;

            if (i < numValues)
            {
                countdown = 0;
                current = target;
            }
        }

        std::fill (out + i, out + numValues, target);
    }

private:
    float current, target, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
