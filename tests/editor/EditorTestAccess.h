#pragma once

#include "EqModal.h"
#include "FaceLayout.h"
#include "FacePainter.h"
#include "VUMeterComponent.h"
#include "PedalsModal.h"
#include "VirtualAmplifierEditor.h"

#include <array>
#include <functional>
#include <stdexcept>

namespace juce
{
// JUCE's own message pump (used by its plug-in message thread); declared here because modal
// loops are compiled out, so runDispatchLoopUntil is not available.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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

// The first component of this type below `root` that `matches`, in child order, depth first.
template <typename ComponentType>
ComponentType* findFirst (juce::Component& root, const std::function<bool (ComponentType&)>& matches = nullptr)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && (matches == nullptr || matches (*found)))
            return found;
        if (auto* found = findFirst<ComponentType> (*child, matches))
            return found;
    }
    return nullptr;
}

// What a screen reader announces: the component's title.
template <typename ComponentType>
ComponentType* findTitled (juce::Component& root, const juce::String& title)
{
    return findFirst<ComponentType> (root, [&title] (ComponentType& c) { return c.getTitle() == title; });
}

// A control the face must have: a missing one fails the test instead of crashing it.
template <typename ComponentType>
ComponentType& require (ComponentType* found, const juce::String& what)
{
    if (found == nullptr)
        throw std::runtime_error (("no " + what + " on the editor").toStdString());
    return *found;
}

// The front panel's controls as a user finds them: knobs, faders and switches by the name
// announced for them, buttons by their text, the meter and the overlays by what they are.
struct FaceControls
{
    explicit FaceControls (VirtualAmplifierEditor& e) : editor (e) {}

    std::array<juce::Slider*, FaceLayout::numKnobs> knobs() const
    {
        std::array<juce::Slider*, FaceLayout::numKnobs> found {};
        const char* titles[] { "Bass", "Mid", "Treble", "Overdrive", "Presence", "Master Volume", "Gate" };
        for (size_t k = 0; k < found.size(); ++k)
            found[k] = &slider (titles[k]);
        return found;
    }

    juce::Slider& slider (const juce::String& title) const { return require (findTitled<juce::Slider> (editor, title), title); }
    juce::Button& button (const juce::String& text) const { return require (findButton (editor, text), "\"" + text + "\" button"); }
    juce::Button& titled (const juce::String& title) const { return require (findTitled<juce::Button> (editor, title), title); }

    juce::Button& powerSwitch() const { return titled ("Power"); }
    juce::Button& cleanSwitch() const { return titled ("Clean"); }
    juce::Button& resetButton() const { return button ("RESET"); }
    juce::Button& pedalsButton() const { return button ("PEDALS"); }
    juce::Button& eqButton() const { return button ("EQ"); }
    juce::Button& loadIrButton() const { return button ("LOAD IR"); }
    juce::ComboBox& cabinetSelector() const { return require (findTitled<juce::ComboBox> (editor, "Cabinet"), "cabinet selector"); }
    CabinetBlockPanel& cabinetPanel() const { return require (findFirst<CabinetBlockPanel> (editor), "cabinet panel"); }
    juce::Slider& inputSlider() const { return slider ("Input"); }
    juce::Slider& outputSlider() const { return slider ("Output"); }
    juce::Button& inputDownButton() const { return titled ("Input -"); }
    juce::Button& inputUpButton() const { return titled ("Input +"); }
    juce::Button& outputDownButton() const { return titled ("Output -"); }
    juce::Button& outputUpButton() const { return titled ("Output +"); }
    VUMeterComponent& levelMeter() const { return require (findFirst<VUMeterComponent> (editor), "level meter"); }

    // Null while closed.
    PedalsModal* pedalOverlay() const { return findFirst<PedalsModal> (editor); }
    EqModal* eqOverlay() const { return findFirst<EqModal> (editor); }

    // One beat of the editor's 30 Hz refresh, without waiting for it.
    void tick() const { static_cast<juce::Timer&> (editor).timerCallback(); }

    VirtualAmplifierEditor& editor;
};
} // namespace editor_test
