#pragma once

#include "CabinetBlockPanel.h"
#include "MetalButtonLookAndFeel.h"
#include "MetalKnobLookAndFeel.h"
#include "MetalSliderLookAndFeel.h"
#include "MetalToggleLookAndFeel.h"
#include "PedalsButtonLookAndFeel.h"
#include "VUMeterComponent.h"
#include "VirtualAmplifierProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PedalsModal;
class EqModal;

// The amplifier's front panel: knobs, lever switches, pilot lamp, gain faders, output meter,
// cabinet block, and the buttons that open the pedalboard and EQ overlays.
class VirtualAmplifierEditor : public juce::AudioProcessorEditor,
                               public juce::Timer
{
public:
    explicit VirtualAmplifierEditor (VirtualAmplifierProcessor&);
    ~VirtualAmplifierEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    void setUpKnob (juce::Slider& slider, const juce::String& parameterID);
    void setUpGainFader (juce::Slider& slider, const juce::String& parameterID);
    void nudgeGain (const juce::String& parameterID, float stepDb);
    void nudgeInputGain (float stepDb);
    void nudgeOutputGain (float stepDb);
    void drawPilotLamp (juce::Graphics& g, float relativeX, float relativeY, bool lit) const;
    void chooseImpulseResponse();
    void openPedalOverlay();
    void openEqOverlay();
    void closePedalOverlay();
    void closeEqOverlay();

    // Caption rectangles in editor coordinates for a window of the given size.
    static juce::Rectangle<int> knobCaptionArea (int width, int height, int knobIndex);
    static juce::Rectangle<int> leverCaptionArea (int width, int height, float centre, bool below);

    VirtualAmplifierProcessor& processor;

    juce::Image backgroundImage;

    // Declared before every control so that they outlive them.
    MetalKnobLookAndFeel knobLookAndFeel;
    MetalToggleLookAndFeel toggleLookAndFeel;
    MetalButtonLookAndFeel buttonLookAndFeel;
    PedalsButtonLookAndFeel pedalsButtonLookAndFeel;
    MetalSliderLookAndFeel sliderLookAndFeel;

    juce::Slider bassKnob, midKnob, trebleKnob, driveKnob, presenceKnob, masterKnob, gateKnob;

    juce::ToggleButton powerSwitch, cleanSwitch;
    juce::TextButton resetButton { "RESET" };

    CabinetBlockPanel cabinetPanel;
    juce::ComboBox cabinetSelector;
    juce::TextButton eqButton { "EQ" };
    juce::TextButton pedalsButton { "PEDALS" };

    juce::Label outputLabel, inputLabel;
    juce::Slider outputSlider;
    juce::TextButton outputDownButton { "-" }, outputUpButton { "+" };
    juce::Slider inputSlider;
    juce::TextButton inputDownButton { "-" }, inputUpButton { "+" };
    juce::TextButton loadIrButton { "LOAD IR" };

    std::unique_ptr<juce::FileChooser> irChooser;
    std::unique_ptr<PedalsModal> pedalOverlay;
    std::unique_ptr<EqModal> eqOverlay;

    VUMeterComponent levelMeter;

    // Declared last so that they are destroyed before the controls they bind.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    friend struct VirtualAmplifierEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAmplifierEditor)
};
