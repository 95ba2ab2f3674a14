#pragma once

#include "CabinetBlockPanel.h"
#include "OverlayStack.h"
#include "lookandfeel/MetalButtonLookAndFeel.h"
#include "lookandfeel/MetalKnobLookAndFeel.h"
#include "lookandfeel/MetalSliderLookAndFeel.h"
#include "lookandfeel/MetalToggleLookAndFeel.h"
#include "ParameterSlider.h"
#include "lookandfeel/PedalsButtonLookAndFeel.h"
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

    // Escape closes the overlay on top; Tab shows where the focus went.
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    // Bind one of the seven amp knobs or the two gain faders; the binding joins sliderAttachments.
    void setUpKnob (ParameterSlider& knob, const char* parameterID);
    void setUpGainFader (ParameterSlider& fader, const char* parameterID);

    void nudgeGain (const juce::String& parameterID, float stepDb);
    void nudgeInputGain (float stepDb);
    void nudgeOutputGain (float stepDb);
    void drawPilotLamp (juce::Graphics& g, float relativeX, float relativeY, bool lit) const;
    void openPedalOverlay();
    void openEqOverlay();
    // The overlays' close callbacks, also run by Escape.
    void closePedalOverlay();
    void closeEqOverlay();

    VirtualAmplifierProcessor& processor;

    juce::Image backgroundImage;

    // Declared before every control so that they outlive them.
    MetalKnobLookAndFeel knobLookAndFeel;
    MetalToggleLookAndFeel toggleLookAndFeel;
    MetalButtonLookAndFeel buttonLookAndFeel;
    PedalsButtonLookAndFeel pedalsButtonLookAndFeel;
    MetalSliderLookAndFeel sliderLookAndFeel;
    juce::LookAndFeel_V4 cabinetMenuLookAndFeel; // the framework's look, with the selector's list colours

    ParameterSlider bassKnob, midKnob, trebleKnob, driveKnob, presenceKnob, masterKnob, gateKnob;

    juce::ToggleButton powerSwitch, cleanSwitch;
    juce::TextButton resetButton { "RESET" };

    CabinetBlockPanel cabinetPanel;
    juce::ComboBox cabinetSelector;
    juce::TextButton eqButton { "EQ" };
    juce::TextButton pedalsButton { "PEDALS" };

    juce::Label outputLabel, inputLabel;
    ParameterSlider outputSlider;
    juce::TextButton outputDownButton { "-" }, outputUpButton { "+" };
    ParameterSlider inputSlider;
    juce::TextButton inputDownButton { "-" }, inputUpButton { "+" };
    juce::TextButton loadIrButton { "LOAD IR" };

    std::unique_ptr<juce::FileChooser> irChooser;
    juce::String shownResponsePath;
    juce::TooltipWindow tooltips { nullptr, 700 }; // on the desktop, not among the face's controls
    OverlayStack overlays { *this };
    std::unique_ptr<PedalsModal> pedalOverlay;
    std::unique_ptr<EqModal> eqOverlay;

    VUMeterComponent levelMeter;

    // Declared last so that they are destroyed before the controls they bind: the seven knobs
    // and the two faders, in that order, then the power and clean switches.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualAmplifierEditor)
};
