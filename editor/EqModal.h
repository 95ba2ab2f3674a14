#pragma once

#include "Overlay.h"
#include "ParameterSlider.h"
#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The post-cabinet equaliser laid over the whole editor: ten band sliders bound to the
// processor's EQ gains, a "FLAT" reset and a close button.
class EqModal : public Overlay
{
public:
    static constexpr int numBands = ParamIDs::numEqBands;

    EqModal (VirtualAmplifierProcessor& processor, juce::LookAndFeel* buttonLookAndFeel,
             std::function<void()> onClose);
    ~EqModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct EqBandSlot
    {
        juce::Label label;
        ParameterSlider slider;
    };

    void setAllBandsFlat();

    VirtualAmplifierProcessor& processor;
    juce::LookAndFeel* buttonLookAndFeel;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::TextButton flatButton { "FLAT" };
    juce::TextButton closeButton { "FECHAR" };
    std::array<EqBandSlot, numBands> bands;
    juce::Rectangle<int> bandArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqModal)
};
