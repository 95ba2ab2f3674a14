/*
 * Attaches itself to every parameter of one processor for its own lifetime and tallies the
 * callbacks by parameter index. Begins and ends each have a map, and a third holds their running
 * difference, which decides on arrival whether a value change falls inside a gesture. The
 * accessors only read these tallies.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// What a host sees of a processor's change gestures: begins and ends per parameter, and every
// value change made while no gesture was open on that parameter.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // The processor must outlive this counter, because its parameters are visited again here.
    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int begins (const juce::AudioProcessorParameter& p) const { return lookUp (beginCounts, p); }
    int ends (const juce::AudioProcessorParameter& p) const   { return lookUp (endCounts, p); }
    int totalBegins() const { return total (beginCounts); }
    int totalEnds() const   { return total (endCounts); }
    int changesOutsideGestures = 0;

private:
    void parameterValueChanged (int index, float) override
    {
        // An index with no entry reads as 0, so a change before the first begin counts. Begin,
        // change, end, change leaves the total at 1.
        if (lookUp (openGestures, index) <= 0)
            ++changesOutsideGestures;
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? beginCounts : endCounts)[index];
        openGestures[index] += starting ? 1 : -1;
    }

    static int lookUp (const std::map<int, int>& counts, int index)
    {
        const auto found = counts.find (index);
        return found != counts.end() ? found->second : 0;
    }

    static int lookUp (const std::map<int, int>& counts, const juce::AudioProcessorParameter& p)
    {
        return lookUp (counts, p.getParameterIndex());
    }

    static int total (const std::map<int, int>& counts)
    {
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> beginCounts, endCounts, openGestures;
};
