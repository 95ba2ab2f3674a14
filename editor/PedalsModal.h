#pragma once

#include "Overlay.h"
#include "ParameterSlider.h"
#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The pedalboard laid over the whole editor. It owns no audio state: every knob and footswitch
// is bound to a processor parameter, so it can be destroyed on close and rebuilt on open.
class PedalsModal : public Overlay
{
public:
    static constexpr int numPedals = 6;
    static constexpr int maxKnobsPerPedal = 3;

    PedalsModal (VirtualAmplifierProcessor& processor, juce::LookAndFeel* knobLookAndFeel,
                 std::function<void()> onClose);
    ~PedalsModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Where pedal `index` and its LED were placed by the last layout (empty for a bad index).
    juce::Rectangle<int> getPedalBounds (int index) const;
    juce::Rectangle<int> getLedArea (int index) const;

    // The footswitches stay clickable but draw nothing; the overlay paints switch and LED itself.
    class InvisibleToggleLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
    };

private:
    struct KnobSlot
    {
        juce::Label label;
        ParameterSlider knob;
    };

    struct PedalSlot
    {
        juce::Label nameLabel;
        juce::ToggleButton footswitch;
        std::array<KnobSlot, maxKnobsPerPedal> knobs;
        int knobCount = 0;
        juce::Colour bodyColour;
        juce::Colour accentColour;
        juce::Image picture;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> ledArea;
        // Declared last so it goes before the footswitch it listens to.
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> footswitchAttachment;
    };

    void layOutPedal (PedalSlot&, juce::Rectangle<int> area);

    VirtualAmplifierProcessor& processor;
    juce::LookAndFeel* knobLookAndFeel;
    std::unique_ptr<InvisibleToggleLAF> toggleLookAndFeel;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    std::array<PedalSlot, numPedals> pedals;
    // Declared after the pedals so that they go before the knobs they bind; in creation order.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsModal)
};
