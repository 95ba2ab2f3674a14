#pragma once

#include "Overlay.h"
#include "ParameterSlider.h"
#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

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
    // Declared after the bands so that they go before the sliders they bind; band 0 first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> bandAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqModal)
};
