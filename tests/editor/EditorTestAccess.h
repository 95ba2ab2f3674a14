#pragma once

#include "EqModal.h"
#include "FaceLayout.h"
#include "FacePainter.h"
#include "PedalsModal.h"
#include "VirtualAmplifierEditor.h"

#include <array>

namespace juce
{
// JUCE's own message pump (used by its plug-in message thread); declared here because modal
// loops are compiled out, so runDispatchLoopUntil is not available.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The editor's private parts, for the tests.
struct VirtualAmplifierEditorTestAccess
{
    explicit VirtualAmplifierEditorTestAccess (VirtualAmplifierEditor& e) : editor (e) {}

    std::array<juce::Slider*, 7> knobs() const
    {
        return { &editor.bassKnob, &editor.midKnob, &editor.trebleKnob, &editor.driveKnob,
                 &editor.presenceKnob, &editor.masterKnob, &editor.gateKnob };
    }

    juce::ToggleButton& powerSwitch() const { return editor.powerSwitch; }
    juce::ToggleButton& cleanSwitch() const { return editor.cleanSwitch; }
    juce::TextButton& resetButton() const { return editor.resetButton; }
    juce::TextButton& pedalsButton() const { return editor.pedalsButton; }
    juce::TextButton& eqButton() const { return editor.eqButton; }
    juce::TextButton& loadIrButton() const { return editor.loadIrButton; }
    juce::ComboBox& cabinetSelector() const { return editor.cabinetSelector; }
    CabinetBlockPanel& cabinetPanel() const { return editor.cabinetPanel; }
    juce::Slider& inputSlider() const { return editor.inputSlider; }
    juce::Slider& outputSlider() const { return editor.outputSlider; }
    juce::TextButton& inputDownButton() const { return editor.inputDownButton; }
    juce::TextButton& inputUpButton() const { return editor.inputUpButton; }
    juce::TextButton& outputDownButton() const { return editor.outputDownButton; }
    juce::TextButton& outputUpButton() const { return editor.outputUpButton; }
    VUMeterComponent& levelMeter() const { return editor.levelMeter; }
    PedalsModal* pedalOverlay() const { return editor.pedalOverlay.get(); }
    EqModal* eqOverlay() const { return editor.eqOverlay.get(); }

    void tick() const { editor.timerCallback(); }

    static juce::Rectangle<int> knobCaptionArea (int w, int h, int k) { return FaceLayout::layoutFor (w, h).knobCaptions[(size_t) k]; }
    static juce::Rectangle<int> leverCaptionArea (int w, int h, float centre, bool below)
    {
        const auto face = FaceLayout::layoutFor (w, h);
        return below ? face.crunchCaption : centre < 0.3f ? face.powerCaption : face.cleanCaption;
    }
    static juce::Font knobCaptionFont (int w) { return FacePainter::knobCaptionFont (w); }
    static juce::Font leverCaptionFont (int w) { return FacePainter::leverCaptionFont (w); }

    VirtualAmplifierEditor& editor;
};

namespace editor_test
{
// Runs every message already posted (button clicks, async callbacks, attachment updates).
inline void pumpMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// What the window shows: the editor and its children painted into an image.
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Clicks a button the way the framework does after a mouse click.
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

inline juce::MouseEvent mouseEventFor (juce::Component& target, juce::ModifierKeys mods, int clicks)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, centre, now, clicks, false);
}

// Finds a slider by its title (the parameter's name) anywhere below `root`.
inline juce::Slider* findSlider (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getTitle() == title)
            return slider;
        if (auto* found = findSlider (*child, title))
            return found;
    }
    return nullptr;
}

// The processor's parameter with this name, if any.
inline juce::AudioProcessorParameter* parameterTitled (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Finds a button by its text anywhere below `root`.
inline juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}
} // namespace editor_test
