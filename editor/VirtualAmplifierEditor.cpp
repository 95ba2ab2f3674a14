#include "VirtualAmplifierEditor.h"

#include "ChangeGestures.h"
#include "EditorColours.h"
#include "EditorFonts.h"
#include "EqModal.h"
#include "PedalsModal.h"
#include "painting/Circles.h"

#include <BinaryData.h>

namespace
{
// Horizontal centres on the front-panel picture, as fractions of the width. The knob centres
// are (399.5 + 65 k) / 1080 in single precision: knobs and captions share them.
constexpr float knobCentre (int k) { return (399.5f + 65.0f * (float) k) / 1080.0f; }
constexpr int numKnobs = 7;
constexpr const char* knobCaptions[numKnobs] { "BASS", "MID", "TREBLE", "OVERDRIVE", "PRESENCE", "MASTER", "GATE" };

// The default size, and the smallest at which no control covers another and the captions
// stay apart (the right-hand column needs 723 x 243; the pedalboard's footswitches and
// three-knob rows need about 960 x 334).
constexpr int defaultWidth = 1280, defaultHeight = 480;
constexpr int minimumWidth = 960, minimumHeight = 360;

// Captions keep their size from the default width up and shrink with narrower windows, where
// the knobs move closer together.
float captionScale (int width) { return juce::jmin (1.0f, (float) width / (float) defaultWidth); }

constexpr float powerSwitchCentre = 0.2766798f;
constexpr float cleanSwitchCentre = 0.3083004f;
constexpr float leverRow = 0.7f;
constexpr float pilotLampX = 0.23667985f;

juce::Rectangle<int> proportionalBounds (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}
} // namespace

VirtualAmplifierEditor::VirtualAmplifierEditor (VirtualAmplifierProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // The panel is only a drawing: clicks go through to the editor.
    cabinetPanel.setInterceptsMouseClicks (false, false);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::amp_background_png,
                                                       BinaryData::amp_background_pngSize);

    {
        ParameterSlider* knobs[numKnobs] { &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob };
        const char* ids[numKnobs] { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::drive,
                                    ParamIDs::presence, ParamIDs::master, ParamIDs::gate };

        for (int k = 0; k < numKnobs; ++k)
        {
            knobs[k]->setDescription (juce::String (knobCaptions[k]) + " knob of the amplifier");
            setUpKnob (*knobs[k], ids[k]);
        }
    }

    for (auto [lever, id] : { std::pair<juce::ToggleButton*, const char*> { &powerSwitch, ParamIDs::power },
                              std::pair<juce::ToggleButton*, const char*> { &cleanSwitch, ParamIDs::clean } })
    {
        lever->setLookAndFeel (&toggleLookAndFeel);
        lever->setClickingTogglesState (true);
        addAndMakeVisible (*lever);
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameterState, id, *lever));
    }

    // Attachments also call onClick, so the pilot lamp follows power changes from anywhere.
    powerSwitch.onClick = [this] { repaint(); };
    cleanSwitch.onClick = [this] { repaint(); };
    powerSwitch.setTitle ("Power");
    powerSwitch.setDescription ("Switches the amplifier on and off");
    cleanSwitch.setTitle ("Clean");
    cleanSwitch.setDescription ("Lever up for the clean channel, down for crunch");

    resetButton.setLookAndFeel (&buttonLookAndFeel);
    resetButton.onClick = [this]
    {
        const ChangeGestures::Scope gestures (processor.getParameters());
        processor.resetAllParameters();
    };
    resetButton.setTitle ("RESET");
    resetButton.setDescription ("Returns every control to its default");
    addAndMakeVisible (resetButton);

    // Cabinet block: the selector works in cabinet indexes, never in item IDs.
    {
        const auto names = processor.getCabinetNames();
        for (int i = 0; i < names.size(); ++i)
            cabinetSelector.addItem (names[i], i + 1);

        cabinetSelector.setSelectedItemIndex (processor.getCabinetIndex(), juce::dontSendNotification);

        cabinetSelector.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF1A1A1A));
        cabinetSelector.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        cabinetSelector.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF555555));
        cabinetSelector.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFFCCCCCC));

        // The open list is drawn by the selector's look-and-feel with that look-and-feel's own
        // colours, not the selector's: they are set there.
        cabinetMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF1A1A1A));
        cabinetMenuLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
        cabinetMenuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF3A5A3A));
        cabinetMenuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
        cabinetSelector.setLookAndFeel (&cabinetMenuLookAndFeel);

        cabinetSelector.setTitle ("Cabinet");
        cabinetSelector.setDescription ("Speaker cabinet voicing, or Custom IR for a loaded impulse response");

        cabinetSelector.onChange = [this, numCabinets = names.size()]
        {
            const int index = cabinetSelector.getSelectedItemIndex();
            if (index >= 0 && index < numCabinets)
                processor.setCabinetIndex (index);
        };

        addAndMakeVisible (cabinetPanel);
        addAndMakeVisible (cabinetSelector);
    }

    eqButton.setLookAndFeel (&buttonLookAndFeel);
    eqButton.setButtonText ("EQ");
    eqButton.onClick = [this] { openEqOverlay(); };
    eqButton.setTitle ("EQ");
    eqButton.setDescription ("Opens the cabinet equaliser");
    addAndMakeVisible (eqButton);

    pedalsButton.setLookAndFeel (&pedalsButtonLookAndFeel);
    pedalsButton.setButtonText ("PEDALS");
    pedalsButton.onClick = [this] { openPedalOverlay(); };
    pedalsButton.setTitle ("PEDALS");
    pedalsButton.setDescription ("Opens the pedalboard");
    addAndMakeVisible (pedalsButton);

    outputLabel.setText ("OUTPUT", juce::dontSendNotification);
    inputLabel.setText ("INPUT", juce::dontSendNotification);
    for (auto* label : { &outputLabel, &inputLabel })
    {
        label->setFont (EditorFonts::arialBold (9.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.45f));
        label->setInterceptsMouseClicks (false, false);
    }
    addAndMakeVisible (outputLabel);
    addAndMakeVisible (inputLabel);

    for (auto [fader, id, caption] : { std::tuple<ParameterSlider*, const char*, const char*> { &outputSlider, ParamIDs::output, "OUTPUT" },
                                       { &inputSlider, ParamIDs::input, "INPUT" } })
    {
        fader->setDescription (juce::String (caption) + " level fader");
        setUpGainFader (*fader, id);
    }

    outputDownButton.onClick = [this] { nudgeOutputGain (-1.0f); };
    outputUpButton.onClick = [this] { nudgeOutputGain (1.0f); };
    inputDownButton.onClick = [this] { nudgeInputGain (-1.0f); };
    inputUpButton.onClick = [this] { nudgeInputGain (1.0f); };
    for (auto [step, title, description] : {
             std::tuple<juce::TextButton*, const char*, const char*> { &outputDownButton, "Output -", "Lowers the output level by 1 dB" },
             { &outputUpButton, "Output +", "Raises the output level by 1 dB" },
             { &inputDownButton, "Input -", "Lowers the input level by 1 dB" },
             { &inputUpButton, "Input +", "Raises the input level by 1 dB" } })
    {
        step->setLookAndFeel (&buttonLookAndFeel);
        step->setTitle (title);
        step->setDescription (description);
        addAndMakeVisible (*step);
    }

    loadIrButton.setLookAndFeel (&buttonLookAndFeel);
    loadIrButton.onClick = [this] { chooseImpulseResponse(); };
    loadIrButton.setTitle ("LOAD IR");
    loadIrButton.setDescription ("Loads an impulse response from a WAV file as the cabinet");
    addAndMakeVisible (loadIrButton);

    addAndMakeVisible (levelMeter);

    // Tab reads the face from left to right, then the right-hand column from top to bottom.
    int focusOrder = 0;
    for (auto* control : std::initializer_list<juce::Component*> {
             &resetButton, &pedalsButton, &powerSwitch, &cleanSwitch,
             &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob,
             &cabinetSelector, &eqButton, &inputDownButton, &inputSlider, &inputUpButton,
             &outputDownButton, &outputSlider, &outputUpButton, &loadIrButton })
        control->setExplicitFocusOrder (++focusOrder);

    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, 3000, 1500);
    startTimerHz (30);

    addMouseListener (this, true);

    // A freshly opened editor always starts with the reverb pedal off.
    processor.resetReverb();
}

VirtualAmplifierEditor::~VirtualAmplifierEditor()
{
    stopTimer();

    // The sliders let go of theirs themselves.
    for (auto* control : std::initializer_list<juce::Component*> {
             &powerSwitch, &cleanSwitch, &cabinetSelector, &loadIrButton, &resetButton, &pedalsButton, &eqButton,
             &outputDownButton, &outputUpButton, &inputDownButton, &inputUpButton })
        control->setLookAndFeel (nullptr);
}

void VirtualAmplifierEditor::setUpKnob (ParameterSlider& knob, const char* parameterID)
{
    sliderAttachments.push_back (knob.attach (processor.parameterState, parameterID,
                                              juce::Slider::RotaryHorizontalVerticalDrag, &knobLookAndFeel, this));
    addAndMakeVisible (knob);
}

void VirtualAmplifierEditor::setUpGainFader (ParameterSlider& fader, const char* parameterID)
{
    sliderAttachments.push_back (fader.attach (processor.parameterState, parameterID,
                                               juce::Slider::LinearHorizontal, &sliderLookAndFeel, this));
    addAndMakeVisible (fader);
}

void VirtualAmplifierEditor::nudgeGain (const juce::String& parameterID, float stepDb)
{
    auto* parameter = processor.parameterState.getParameter (parameterID);
    auto* rawValue = processor.parameterState.getRawParameterValue (parameterID);

    if (parameter == nullptr || rawValue == nullptr)
        return;

    const auto range = processor.parameterState.getParameterRange (parameterID);
    const float value = juce::jlimit (range.start, range.end, rawValue->load() + stepDb);
    ChangeGestures::setAsGesture (*parameter, parameter->convertTo0to1 (value));
}

void VirtualAmplifierEditor::nudgeInputGain (float stepDb)  { nudgeGain (ParamIDs::input, stepDb); }
void VirtualAmplifierEditor::nudgeOutputGain (float stepDb) { nudgeGain (ParamIDs::output, stepDb); }

juce::Rectangle<int> VirtualAmplifierEditor::knobCaptionArea (int width, int height, int knobIndex)
{
    const float w = (float) width;
    const float h = (float) height;
    return { (int) (w * knobCentre (knobIndex) - 40.0f), (int) (h * 0.625f - 10.0f), 80, 20 };
}

juce::Rectangle<int> VirtualAmplifierEditor::leverCaptionArea (int width, int height, float centre, bool below)
{
    const float w = (float) width;
    const float h = (float) height;
    const float y = below ? h * 0.08f + h * leverRow - 10.0f
                          : h * leverRow - h * 0.08f - 10.0f;
    return { (int) (w * centre - 30.0f), (int) y, 60, 20 };
}

juce::Font VirtualAmplifierEditor::knobCaptionFont (int width)  { return EditorFonts::arialBold (11.0f * captionScale (width)); }
juce::Font VirtualAmplifierEditor::leverCaptionFont (int width) { return EditorFonts::arialBold (10.0f * captionScale (width)); }

void VirtualAmplifierEditor::paint (juce::Graphics& g)
{
    g.fillAll (EditorColours::windowFill);

    // Stretched, not letter-boxed: the controls are placed in fractions of the window.
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    drawPilotLamp (g, pilotLampX, leverRow, powerSwitch.getToggleState());

    g.setColour (EditorColours::engravingColour);
    g.setFont (knobCaptionFont (getWidth()));
    for (int k = 0; k < numKnobs; ++k)
        g.drawText (knobCaptions[k], knobCaptionArea (getWidth(), getHeight(), k), juce::Justification::centred, false);

    // The clean switch's lever up is the clean channel, down the crunch channel.
    g.setFont (leverCaptionFont (getWidth()));
    g.drawText ("CLEAN", leverCaptionArea (getWidth(), getHeight(), cleanSwitchCentre, false), juce::Justification::centred, true);
    g.drawText ("CRUNCH", leverCaptionArea (getWidth(), getHeight(), cleanSwitchCentre, true), juce::Justification::centred, true);
    g.drawText ("POWER", leverCaptionArea (getWidth(), getHeight(), powerSwitchCentre, false), juce::Justification::centred, true);
}

void VirtualAmplifierEditor::drawPilotLamp (juce::Graphics& g, float relativeX, float relativeY, bool lit) const
{
    const float u = (float) getWidth() * 0.008f;
    const float cx = (float) getWidth() * relativeX;
    const float cy = (float) getHeight() * relativeY;
    const float b = u * 1.6f;
    const auto lamp = lit ? EditorColours::lampOnColour : EditorColours::lampOffColour;

    // Bezel and ring
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFE0E0E0), cx - b, cy - b,
                                             juce::Colour (0xFF444444), cx + b, cy + b, false));
    Circles::fill (g, cx, cy, b);
    g.setColour (juce::Colour (0xFF151515));
    Circles::outline (g, cx, cy, u * 1.15f, 1.5f);

    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (EditorColours::lampOnColour.withAlpha (0.6f), cx, cy,
                                                 juce::Colours::transparentBlack, cx + u * 4.5f, cy, true));
        Circles::fill (g, cx, cy, u * 4.5f);
    }

    // Lens, highlight and lower reflection
    g.setGradientFill (juce::ColourGradient (lamp.brighter (0.5f), cx - 0.4f * u, cy - 0.4f * u,
                                             lamp.darker (0.8f), cx + 0.5f * u, cy + 0.5f * u, true));
    Circles::fill (g, cx, cy, u);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.9f : 0.25f));
    g.fillEllipse (cx - 0.45f * u, cy - 0.75f * u, 0.9f * u, 0.5f * u);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.05f));
    g.fillEllipse (cx - 0.3f * u, cy + 0.3f * u, 0.6f * u, 0.4f * u);
}

void VirtualAmplifierEditor::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const float w = (float) width;
    const float h = (float) height;

    juce::Slider* knobs[numKnobs] { &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob };
    for (int k = 0; k < numKnobs; ++k)
        knobs[k]->setBounds (proportionalBounds (w * knobCentre (k) - (w * 0.048f) * 0.5f,
                                                 h * 0.725f - (h * 0.19f) * 0.5f,
                                                 w * 0.048f, h * 0.19f));

    for (auto [lever, centre] : { std::pair<juce::ToggleButton*, float> { &powerSwitch, powerSwitchCentre },
                                  std::pair<juce::ToggleButton*, float> { &cleanSwitch, cleanSwitchCentre } })
        lever->setBounds (proportionalBounds (w * centre - (w * 0.02f) * 0.5f,
                                              h * leverRow - (h * 0.13f) * 0.5f,
                                              w * 0.02f, h * 0.13f));

    // The right-hand blocks keep their pixel sizes, anchored to the corners.
    loadIrButton.setBounds (width - 177, height - 26, 168, 22);
    levelMeter.setBounds (width - 177, height - 46, 168, 16);
    inputLabel.setBounds (width - 177, height - 136, 168, 11);
    outputLabel.setBounds (width - 177, height - 85, 168, 11);
    inputDownButton.setBounds (width - 177, height - 123, 24, 22);
    inputUpButton.setBounds (width - 33, height - 123, 24, 22);
    inputSlider.setBounds (width - 151, height - 123, 116, 22);
    outputDownButton.setBounds (width - 177, height - 72, 24, 22);
    outputUpButton.setBounds (width - 33, height - 72, 24, 22);
    outputSlider.setBounds (width - 151, height - 72, 116, 22);
    resetButton.setBounds (10, 10, 70, 22);
    pedalsButton.setBounds (10, height - 50, 128, 36);
    cabinetPanel.setBounds (width - 219, 8, 210, 98);
    cabinetSelector.setBounds (width - 212, 47, 196, 24);
    eqButton.setBounds (width - 212, 75, 196, 24);

    cabinetSelector.toFront (false);
    eqButton.toFront (false);

    // An open overlay covers the whole editor, the EQ above the pedalboard.
    if (pedalOverlay != nullptr)
    {
        pedalOverlay->setBounds (getLocalBounds());
        pedalOverlay->toFront (false);
    }

    if (eqOverlay != nullptr)
    {
        eqOverlay->setBounds (getLocalBounds());
        eqOverlay->toFront (false);
    }
}

void VirtualAmplifierEditor::timerCallback()
{
    levelMeter.updateLevels (processor.outputLevelLeft.load(), processor.outputLevelRight.load());
    levelMeter.repaint();

    // Follow cabinet changes made elsewhere without sending onChange back to the processor.
    const int cabinetIndex = processor.getCabinetIndex();
    if (cabinetIndex != cabinetSelector.getSelectedItemIndex())
        cabinetSelector.setSelectedItemIndex (cabinetIndex, juce::dontSendNotification);

    // The loaded response's name where a user looks for it, without changing the face.
    if (const auto path = processor.getCustomImpulseResponsePath(); path != shownResponsePath)
    {
        shownResponsePath = path;
        cabinetSelector.setTooltip (path.isEmpty() ? juce::String()
                                                   : "Custom IR: " + path.fromLastOccurrenceOf ("/", false, false)
                                                                                .fromLastOccurrenceOf ("\\", false, false));
    }

    // A restored state whose response could not be loaded again (a host session, the app's start).
    if (const auto problem = processor.takeRestoreProblem(); problem.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Impulse response missing",
                                                problem, "OK", this);
}

void VirtualAmplifierEditor::chooseImpulseResponse()
{
    // Start where the last response came from; its path is saved with the state.
    // A path stored by another system is kept as it came, and is no folder here.
    const auto lastPath = processor.getCustomImpulseResponsePath();
    const auto lastResponse = juce::File::isAbsolutePath (lastPath) ? juce::File (lastPath) : juce::File();
    const auto folder = lastResponse != juce::File() && lastResponse.getParentDirectory().isDirectory()
                            ? lastResponse.getParentDirectory()
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // Case matters on Linux: both spellings of the extension.
    irChooser = std::make_unique<juce::FileChooser> ("Selecionar Impulse Response (.wav)...", folder,
                                                     "*.wav;*.WAV", true, false, nullptr);

    // Asynchronous: the button returns at once and the chooser dies with the editor.
    irChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            [this] (const juce::FileChooser& chooser)
                            {
                                const auto file = chooser.getResult();
                                if (! file.existsAsFile())
                                    return;

                                // A refused file changes nothing; say why instead.
                                if (const auto result = processor.loadCustomImpulseResponse (file); result.failed())
                                    juce::AlertWindow::showMessageBoxAsync (
                                        juce::MessageBoxIconType::WarningIcon, "Impulse response not loaded",
                                        "\"" + file.getFileName() + "\" was not loaded: " + result.getErrorMessage() + ".",
                                        "OK", this);
                            });
}

template <typename OverlayType, typename MakeOverlay>
void VirtualAmplifierEditor::openOverlay (std::unique_ptr<OverlayType>& overlay, MakeOverlay&& make)
{
    // An open overlay is only brought forward: it keeps what it shows.
    if (overlay != nullptr)
    {
        overlay->toFront (true);
    }
    else
    {
        overlay = make();
        addAndMakeVisible (*overlay);
    }

    resized();
    keepFocusOnTopOverlay();
}

// The overlays ask to be closed from inside their own click handlers, so the destruction is
// posted: nothing of the overlay (its button, its callback) may be freed while it is running.
template <typename OverlayType>
void VirtualAmplifierEditor::closeOverlay (std::unique_ptr<OverlayType>& overlay, juce::Component& opener)
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<VirtualAmplifierEditor> (this),
                                      &overlay, &opener, closing = overlay.get()]
    {
        if (safeThis == nullptr || closing == nullptr || overlay.get() != closing)
            return;

        overlay.reset();
        safeThis->resized();
        safeThis->keepFocusOnTopOverlay();

        // Back on the face, the focus goes to the button that opened the overlay, not to
        // whichever control the framework picks first.
        if (safeThis->topOverlay() == nullptr && safeThis->hasKeyboardFocus (true))
            opener.grabKeyboardFocus();
    });
}

juce::Component* VirtualAmplifierEditor::topOverlay() const
{
    if (eqOverlay != nullptr)
        return eqOverlay.get();

    return pedalOverlay.get();
}

// An overlay is a keyboard focus container, so Tab cycles inside it. It takes the focus when
// it opens, and what lies under it is hidden from screen readers until it closes.
void VirtualAmplifierEditor::keepFocusOnTopOverlay()
{
    auto* top = topOverlay();

    for (auto* child : getChildren())
        child->setAccessible (top == nullptr || child == top || child->isAlwaysOnTop());

    if (top != nullptr && ! top->hasKeyboardFocus (true))
        top->grabKeyboardFocus();
}

bool VirtualAmplifierEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (eqOverlay != nullptr)
            closeEqOverlay();
        else if (pedalOverlay != nullptr)
            closePedalOverlay();
        else
            return false;

        return true;
    }

    // Tab moves the focus as the framework would; the control it lands on shows the
    // framework's focus outline, which a mouse click does not (see mouseDown).
    if (key.isKeyCode (juce::KeyPress::tabKey) && ! key.getModifiers().isCommandDown())
    {
        if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        {
            focused->moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());

            if (auto* now = getCurrentlyFocusedComponent())
                now->setHasFocusOutline (true);

            return true;
        }
    }

    return false;
}

// Every click in the editor passes here as well (see the constructor): a control that takes the
// focus from the mouse is plainly where the pointer is, so it shows no outline.
void VirtualAmplifierEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr)
        e.eventComponent->setHasFocusOutline (false);
}

void VirtualAmplifierEditor::openPedalOverlay()
{
    openOverlay (pedalOverlay, [this]
    {
        return std::make_unique<PedalsModal> (processor, &knobLookAndFeel, [this] { closePedalOverlay(); });
    });
}

void VirtualAmplifierEditor::openEqOverlay()
{
    openOverlay (eqOverlay, [this]
    {
        return std::make_unique<EqModal> (processor, &buttonLookAndFeel, [this] { closeEqOverlay(); });
    });
}

void VirtualAmplifierEditor::closePedalOverlay() { closeOverlay (pedalOverlay, pedalsButton); }
void VirtualAmplifierEditor::closeEqOverlay()    { closeOverlay (eqOverlay, eqButton); }
