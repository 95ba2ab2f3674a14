/*
 * Runs the amplifier's main window: it creates the controls, binds them to processor parameters,
 * and draws the background, pilot lamp and captions behind them. User changes travel through
 * attachments or small gesture helpers to the processor, and parameter changes come back the same
 * way. What has no attachment, such as output levels and the loaded response, is polled by a 30 Hz
 * timer. FaceLayout supplies the geometry to both resized() and paint(), which keeps captions and
 * controls aligned. The pedalboard and EQ are overlays created on demand, and Escape or their own
 * close callbacks end in the same close methods.
 */
#include "VirtualAmplifierEditor.h"

#include "CabinetSelector.h"
#include "ChangeGestures.h"
#include "EditorColours.h"
#include "EditorFonts.h"
#include "EqModal.h"
#include "FaceLayout.h"
#include "FacePainter.h"
#include "FocusOutline.h"
#include "ImpulseResponseChooser.h"
#include "PedalsModal.h"
#include "painting/Circles.h"

#include <BinaryData.h>

using FaceLayout::numKnobs;

VirtualAmplifierEditor::VirtualAmplifierEditor (VirtualAmplifierProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // The panel is only a drawing: clicks go through to the editor.
    cabinetPanel.setInterceptsMouseClicks (false, false);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::amp_background_png,
                                                       BinaryData::amp_background_pngSize);

    {
        // Knobs, ids and FaceLayout::knobCaptions are matched by index, and resized() repeats this
        // order for face.knobs. A knob added or moved in one place has to change in all of them.
        ParameterSlider* knobs[numKnobs] { &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob };
        const char* ids[numKnobs] { ParamIDs::bass, ParamIDs::mid, ParamIDs::treble, ParamIDs::drive,
                                    ParamIDs::presence, ParamIDs::master, ParamIDs::gate };

        for (int k = 0; k < numKnobs; ++k)
        {
            knobs[k]->setDescription (juce::String (FaceLayout::knobCaptions[(size_t) k]) + " knob of the amplifier");
            setUpKnob (*knobs[k], ids[k]);
        }
    }

    for (auto [lever, id] : { std::pair<juce::ToggleButton*, const char*> { &powerSwitch, ParamIDs::power },
                              std::pair<juce::ToggleButton*, const char*> { &cleanSwitch, ParamIDs::clean } })
    {
        lever->setLookAndFeel (&toggleLookAndFeel);
        // Lets a click change the toggle state, which the attachment passes on to the parameter.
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
        // A named local, so it lives until the lambda returns and the whole reset takes place
        // inside the scope.
        const ChangeGestures::Scope gestures (processor.getParameters());
        processor.resetAllParameters();
    };
    resetButton.setTitle ("RESET");
    resetButton.setDescription ("Returns every control to its default");
    addAndMakeVisible (resetButton);

    CabinetSelector::setUp (cabinetSelector, cabinetMenuLookAndFeel, processor);
    // Later children lie above earlier ones, so the panel has to be added before the selector that
    // sits on it.
    addAndMakeVisible (cabinetPanel);
    addAndMakeVisible (cabinetSelector);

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
        // The captions let clicks through to whatever lies behind them.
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

    // The steps are in dB. These buttons have no attachment; the faders follow because the
    // parameter itself changes.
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
    // The chooser is held outside the lambda, so it still exists after the click handler has
    // returned.
    loadIrButton.onClick = [this] { ImpulseResponseChooser::launch (irChooser, processor, *this); };
    loadIrButton.setTitle ("LOAD IR");
    loadIrButton.setDescription ("Loads an impulse response from a WAV file as the cabinet");
    addAndMakeVisible (loadIrButton);

    addAndMakeVisible (levelMeter);

    // Tab reads the face from left to right, then the right-hand column from top to bottom.
    int focusOrder = 0;
    // The position in this list is the Tab position: RESET gets 1, the bass knob 5 and LOAD IR 20.
    // A new control has to be inserted where it should be reached.
    for (auto* control : std::initializer_list<juce::Component*> {
             &resetButton, &pedalsButton, &powerSwitch, &cleanSwitch,
             &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob,
             &cabinetSelector, &eqButton, &inputDownButton, &inputSlider, &inputUpButton,
             &outputDownButton, &outputSlider, &outputUpButton, &loadIrButton })
        control->setExplicitFocusOrder (++focusOrder);

    // Getters are registered instead of pointers because the overlays come and go; each call sees
    // the one that exists at that moment, or null. The second function closes it the same way as
    // its own close button.
    overlays.add ([this] { return pedalOverlay.get(); }, [this] { closePedalOverlay(); });
    overlays.add ([this] { return eqOverlay.get(); }, [this] { closeEqOverlay(); });

    // Setting the size triggers resized(), which places the children and lays out the overlays, so
    // this has to come after they are set up.
    setSize (FaceLayout::defaultWidth, FaceLayout::defaultHeight);
    setResizable (true, true);
    setResizeLimits (FaceLayout::minimumWidth, FaceLayout::minimumHeight, FaceLayout::maximumWidth, FaceLayout::maximumHeight);
    // The meter's timing counts in these ticks: 30 ticks hold the clip lamp for about a second,
    // and a decay of 0.88 per tick is about 1.1 dB, or 33 dB per second. Another rate would change
    // both.
    startTimerHz (30);

    // With true, clicks on nested children are reported as well, including children added later
    // such as those of an overlay.
    addMouseListener (this, true);

    // A freshly opened editor always starts with the reverb pedal off.
    processor.resetReverb();
}

VirtualAmplifierEditor::~VirtualAmplifierEditor()
{
    // The callback uses the meter, the selector and the processor, so no tick may come once
    // teardown has begun.
    stopTimer();

    // The sliders let go of theirs themselves.
    for (auto* control : std::initializer_list<juce::Component*> {
             &powerSwitch, &cleanSwitch, &cabinetSelector, &loadIrButton, &resetButton, &pedalsButton, &eqButton,
             &outputDownButton, &outputUpButton, &inputDownButton, &inputUpButton })
        control->setLookAndFeel (nullptr);
}

// Binds the knob and keeps the returned attachment; without it the knob would no longer follow or
// change its parameter.
void VirtualAmplifierEditor::setUpKnob (ParameterSlider& knob, const char* parameterID)
{
    sliderAttachments.push_back (knob.attach (processor.parameterState, parameterID,
                                              juce::Slider::RotaryHorizontalVerticalDrag, &knobLookAndFeel, this));
    addAndMakeVisible (knob);
}

// Works like setUpKnob(), but with a horizontal linear style and the fader look-and-feel.
void VirtualAmplifierEditor::setUpGainFader (ParameterSlider& fader, const char* parameterID)
{
    sliderAttachments.push_back (fader.attach (processor.parameterState, parameterID,
                                               juce::Slider::LinearHorizontal, &sliderLookAndFeel, this));
    addAndMakeVisible (fader);
}

// Moves a gain parameter by a step in its own unit. It reads the current plain value, adds the
// step, limits the result to the parameter's range and writes it back as one gesture. The fader is
// not touched here, as its attachment follows the parameter.
void VirtualAmplifierEditor::nudgeGain (const juce::String& parameterID, float stepDb)
{
    auto* parameter = processor.parameterState.getParameter (parameterID);
    auto* rawValue = processor.parameterState.getRawParameterValue (parameterID);

    // Both lookups give null for an unknown id, and the nudge then does nothing.
    if (parameter == nullptr || rawValue == nullptr)
        return;

    const auto range = processor.parameterState.getParameterRange (parameterID);
    // If the range ended at 12, a value of 11.5 raised by 1 would be cut from 12.5 to 12, so
    // repeated clicks stop at the limit.
    const float value = juce::jlimit (range.start, range.end, rawValue->load() + stepDb);
    // Parameters are set in normalised form, from 0 to 1, so the dB value has to be converted
    // first.
    ChangeGestures::setAsGesture (*parameter, parameter->convertTo0to1 (value));
}

void VirtualAmplifierEditor::nudgeInputGain (float stepDb)  { nudgeGain (ParamIDs::input, stepDb); }
void VirtualAmplifierEditor::nudgeOutputGain (float stepDb) { nudgeGain (ParamIDs::output, stepDb); }

void VirtualAmplifierEditor::paint (juce::Graphics& g)
{
    // Fills everything first, so the window still has a background if the image could not be
    // loaded.
    g.fillAll (EditorColours::windowFill);

    // Stretched, not letter-boxed: the controls are placed in fractions of the window.
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    drawPilotLamp (g, FaceLayout::pilotLampX, FaceLayout::leverRow, powerSwitch.getToggleState());
    // The layout is worked out again from the same size that resized() used, so the captions match
    // the controls without a stored copy.
    FacePainter::paintCaptions (g, FaceLayout::layoutFor (getWidth(), getHeight()), getWidth());
}

// Paints the lamp from the back to the front: bezel, ring, glow, lens and reflections. Its centre
// follows the width and height separately, but all radii come from the width, so the lamp stays
// round in a stretched window. At a width of 1000, u is 8, the bezel 12.8, the ring 9.2 and the
// glow 36.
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
        // The radial gradient reaches full transparency at 4.5 u, the same size as the circle
        // filled with it, so the glow has no visible edge. It is drawn before the lens, which
        // therefore stays crisp.
        g.setGradientFill (juce::ColourGradient (EditorColours::lampOnColour.withAlpha (0.6f), cx, cy,
                                                 juce::Colours::transparentBlack, cx + u * 4.5f, cy, true));
        Circles::fill (g, cx, cy, u * 4.5f);
    }

    // Lens, highlight and lower reflection
    g.setGradientFill (juce::ColourGradient (lamp.brighter (0.5f), cx - 0.4f * u, cy - 0.4f * u,
                                             lamp.darker (0.8f), cx + 0.5f * u, cy + 0.5f * u, true));
    Circles::fill (g, cx, cy, u);

    // The highlight covers the upper part of the lens, from 0.75 u to 0.25 u above the centre.
    // Unlit it is only dimmed, so the lens still looks like glass.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.9f : 0.25f));
    g.fillEllipse (cx - 0.45f * u, cy - 0.75f * u, 0.9f * u, 0.5f * u);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.05f));
    g.fillEllipse (cx - 0.3f * u, cy + 0.3f * u, 0.6f * u, 0.4f * u);
}

void VirtualAmplifierEditor::resized()
{
    const auto face = FaceLayout::layoutFor (getWidth(), getHeight());

    // The same order as in the constructor, because face.knobs is read by index.
    juce::Slider* knobs[numKnobs] { &bassKnob, &midKnob, &trebleKnob, &driveKnob, &presenceKnob, &masterKnob, &gateKnob };
    for (int k = 0; k < numKnobs; ++k)
        knobs[k]->setBounds (face.knobs[(size_t) k]);

    powerSwitch.setBounds (face.powerSwitch);
    cleanSwitch.setBounds (face.cleanSwitch);
    loadIrButton.setBounds (face.loadIrButton);
    levelMeter.setBounds (face.levelMeter);
    inputLabel.setBounds (face.inputLabel);
    outputLabel.setBounds (face.outputLabel);
    inputDownButton.setBounds (face.inputDownButton);
    inputUpButton.setBounds (face.inputUpButton);
    inputSlider.setBounds (face.inputSlider);
    outputDownButton.setBounds (face.outputDownButton);
    outputUpButton.setBounds (face.outputUpButton);
    outputSlider.setBounds (face.outputSlider);
    resetButton.setBounds (face.resetButton);
    pedalsButton.setBounds (face.pedalsButton);
    cabinetPanel.setBounds (face.cabinetPanel);
    cabinetSelector.setBounds (face.cabinetSelector);
    eqButton.setBounds (face.eqButton);

    // Keeps both controls above the cabinet panel; false means that they do not take the keyboard
    // focus. This has to come before overlays.layOut(), since it also lifts them above an overlay
    // that is already open.
    cabinetSelector.toFront (false);
    eqButton.toFront (false);

    // An open overlay covers the whole editor, the EQ above the pedalboard.
    overlays.layOut();
}

// Runs on the message thread, so it may touch components directly. The restore message is asked
// for at each tick, so it must come back non-empty only once, or every tick would open another
// box. The box is asynchronous and does not hold up the timer.
void VirtualAmplifierEditor::timerCallback()
{
    levelMeter.updateLevels (processor.outputLevelLeft.load(), processor.outputLevelRight.load());
    // updateLevels() only changes the stored values, so the meter has to be repainted separately.
    levelMeter.repaint();

    CabinetSelector::follow (cabinetSelector, processor);

    // The loaded response's name where a user looks for it, without changing the face.
    if (const auto path = processor.getCustomImpulseResponsePath(); path != shownResponsePath)
    {
        // Remembered so that the tooltip is rebuilt only when the path changes, not 30 times a
        // second.
        shownResponsePath = path;
        cabinetSelector.setTooltip (ImpulseResponseChooser::describe (path));
    }

    // A restored state whose response could not be loaded again (a host session, the app's start).
    if (const auto problem = processor.takeRestoreProblem(); problem.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Impulse response missing",
                                                problem, "OK", this);
}

bool VirtualAmplifierEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape is offered to the overlays first, and only a key they do not take can move the focus.
    // If neither uses it, false lets the key travel on.
    return overlays.closeTopOnEscape (key) || FocusOutline::moveOnTab (*this, key);
}

// Every click in the editor passes here as well (see the constructor).
void VirtualAmplifierEditor::mouseDown (const juce::MouseEvent& e)
{
    FocusOutline::hideOnClick (e);
}

void VirtualAmplifierEditor::openPedalOverlay()
{
    // Passes a function that builds the overlay instead of a finished object. The overlay gets a
    // plain pointer to the editor's look-and-feel, which has to outlive it, and a callback that
    // leads back to closePedalOverlay().
    overlays.open (pedalOverlay, [this]
    {
        return std::make_unique<PedalsModal> (processor, &knobLookAndFeel, [this] { closePedalOverlay(); });
    });
}

void VirtualAmplifierEditor::openEqOverlay()
{
    overlays.open (eqOverlay, [this]
    {
        return std::make_unique<EqModal> (processor, &buttonLookAndFeel, [this] { closeEqOverlay(); });
    });
}

// Each overlay is paired with the button that opens it, so the two arguments have to be changed
// together.
void VirtualAmplifierEditor::closePedalOverlay() { overlays.close (pedalOverlay, pedalsButton); }
void VirtualAmplifierEditor::closeEqOverlay()    { overlays.close (eqOverlay, eqButton); }
