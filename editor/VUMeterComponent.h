#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stereo peak meter (-48 to 0 dB) with a clip lamp, fed by the editor's timer.
class VUMeterComponent : public juce::Component
{
public:
    VUMeterComponent() = default;

    // One timer tick with the latest output peaks (linear): instant rise, decay by 0.88 per
    // tick, clip lamp held for 30 ticks after the last full-scale peak. Does not repaint.
    void updateLevels (float peakLeft, float peakRight) noexcept;

    float getLevelLeft() const noexcept { return levelLeft; }
    float getLevelRight() const noexcept { return levelRight; }
    int getClipHoldTicks() const noexcept { return clipHoldTicks; }

    void paint (juce::Graphics&) override;

    static constexpr float decayPerTick = 0.88f;
    static constexpr int clipHoldLength = 30;

private:
    void drawMeterBar (juce::Graphics&, float x, float y, float length, float thickness, float level) const;

    float levelLeft = 0.0f;
    float levelRight = 0.0f;
    int clipHoldTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeterComponent)
};
