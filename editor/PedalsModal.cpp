#include "PedalsModal.h"

#include "EditorColours.h"
#include "EditorFonts.h"
#include "painting/OverlayBackdrop.h"

#include "BinaryData.h"

namespace
{
    struct KnobDescription
    {
        const char* label;
        const char* parameterID;
    };

    struct PedalDescription
    {
        const char* name;
        const char* onParameterID;
        EditorColours::PedalColours colours;
        const char* pictureData;
        int pictureSize;
        std::array<KnobDescription, PedalsModal::maxKnobsPerPedal> knobs; // unused entries are null
    };

    // The pedals, their switches and knobs come from the parameter table; what they look like
    // is ours. Built on demand: the picture pointers live in the binary-data translation unit.
    std::array<PedalDescription, PedalsModal::numPedals> pedalTable()
    {
        struct Look { const char* name; EditorColours::PedalColours colours; const char* picture; int pictureSize; };
        const std::array<Look, PedalsModal::numPedals> looks { {
            { "COMP",   EditorColours::compPedal,   BinaryData::pedal1_png, BinaryData::pedal1_pngSize },
            { "BOOST",  EditorColours::boostPedal,  BinaryData::pedal2_png, BinaryData::pedal2_pngSize },
            { "DIST",   EditorColours::distPedal,   BinaryData::pedal3_png, BinaryData::pedal3_pngSize },
            { "CHORUS", EditorColours::chorusPedal, BinaryData::pedal4_png, BinaryData::pedal4_pngSize },
            { "DELAY",  EditorColours::delayPedal,  BinaryData::pedal5_png, BinaryData::pedal5_pngSize },
            { "REVERB", EditorColours::reverbPedal, BinaryData::pedal6_png, BinaryData::pedal6_pngSize },
        } };

        static_assert (PedalsModal::numPedals == ParameterTable::numPedals);
        std::array<PedalDescription, PedalsModal::numPedals> table {};

        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& pedal = ParameterTable::pedals()[i];
            table[i] = { looks[i].name, pedal.onSwitch, looks[i].colours, looks[i].picture, looks[i].pictureSize, {} };

            for (size_t k = 0; k < pedal.knobs.size(); ++k)
                if (pedal.knobs[k] != nullptr)
                    if (const auto* spec = ParameterTable::find (pedal.knobs[k]))
                        table[i].knobs[k] = { spec->caption, spec->id };
        }
        return table;
    }
}

PedalsModal::PedalsModal (VirtualAmplifierProcessor& processorToUse, juce::LookAndFeel* knobLookAndFeelToUse,
                                      std::function<void()> onCloseToUse)
    : Overlay ("Pedalboard", std::move (onCloseToUse)),
      processor (processorToUse),
      knobLookAndFeel (knobLookAndFeelToUse),
      toggleLookAndFeel (std::make_unique<InvisibleToggleLAF>())
{
    auto& state = processor.parameterState;

    addAndMakeVisible (titleLabel);
    titleLabel.setText ("PEDALBOARD", juce::dontSendNotification);
    titleLabel.setFont (EditorFonts::defaultSansSerif (24.0f));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff0e6d8));

    const auto table = pedalTable();
    int focusOrder = 0; // Tab goes pedal by pedal: its knobs, then its footswitch

    for (size_t i = 0; i < pedals.size(); ++i)
    {
        const auto& description = table[i];
        auto& pedal = pedals[i];

        pedal.bodyColour = description.colours.body;
        pedal.accentColour = description.colours.accent;
        pedal.knobCount = 0;

        if (description.pictureData != nullptr && description.pictureSize > 0)
            pedal.picture = juce::ImageCache::getFromMemory (description.pictureData, description.pictureSize);

        pedal.nameLabel.setText (description.name, juce::dontSendNotification);
        pedal.nameLabel.setFont (EditorFonts::defaultSansSerif (11.5f));
        pedal.nameLabel.setJustificationType (juce::Justification::centred);
        pedal.nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffff6ea));
        pedal.nameLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (pedal.nameLabel);

        pedal.footswitch.setClickingTogglesState (true);
        pedal.footswitch.setButtonText ({});
        pedal.footswitch.setLookAndFeel (toggleLookAndFeel.get());
        addAndMakeVisible (pedal.footswitch);
        // Also runs when the attachment follows a parameter change made elsewhere.
        pedal.footswitch.onClick = [this] { repaint(); };
        pedal.footswitchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, description.onParameterID, pedal.footswitch);
        if (auto* parameter = state.getParameter (description.onParameterID))
            pedal.footswitch.setTitle (parameter->getName (64));
        pedal.footswitch.setDescription (juce::String ("Switches the ") + description.name + " pedal on and off");

        for (const auto& knobDescription : description.knobs)
        {
            if (knobDescription.parameterID == nullptr)
                break;

            auto& slot = pedal.knobs[(size_t) pedal.knobCount++];

            slot.label.setText (knobDescription.label, juce::dontSendNotification);
            slot.label.setFont (EditorFonts::defaultSansSerif (8.5f));
            slot.label.setJustificationType (juce::Justification::centred);
            slot.label.setColour (juce::Label::textColourId, juce::Colour (0xffe8dfd2).withAlpha (0.72f));
            slot.label.setInterceptsMouseClicks (false, false);
            addAndMakeVisible (slot.label);

            knobAttachments.push_back (slot.knob.attach (state, knobDescription.parameterID,
                                                         juce::Slider::RotaryHorizontalVerticalDrag,
                                                         knobLookAndFeel, this));
            slot.knob.setDescription (juce::String (knobDescription.label) + " knob of the " + description.name + " pedal");
            slot.knob.setExplicitFocusOrder (++focusOrder);
            addAndMakeVisible (slot.knob);
        }

        pedal.footswitch.setExplicitFocusOrder (++focusOrder);
    }

    addAndMakeVisible (closeButton);
    closeButton.setButtonText ("CLOSE");
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff241f1a));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd8cdb8));
    closeButton.onClick = [this] { requestClose(); };
    closeButton.setTitle ("CLOSE");
    closeButton.setExplicitFocusOrder (++focusOrder);
    closeButton.setDescription ("Closes the pedalboard");
}

PedalsModal::~PedalsModal()
{
    for (auto& pedal : pedals)
        pedal.footswitch.setLookAndFeel (nullptr);
}

juce::Rectangle<int> PedalsModal::getPedalBounds (int index) const
{
    return juce::isPositiveAndBelow (index, numPedals) ? pedals[(size_t) index].bounds : juce::Rectangle<int>();
}

juce::Rectangle<int> PedalsModal::getLedArea (int index) const
{
    return juce::isPositiveAndBelow (index, numPedals) ? pedals[(size_t) index].ledArea : juce::Rectangle<int>();
}

void PedalsModal::resized()
{
    auto area = getLocalBounds().reduced (26);

    titleLabel.setBounds (area.removeFromTop (30));
    area.removeFromTop (10);

    const auto closeStrip = area.removeFromBottom (38);
    closeButton.setBounds (area.getX() + (area.getWidth() - 130) / 2,
                           closeStrip.getY() + (closeStrip.getHeight() - 32) / 2, 130, 32);

    area.removeFromBottom (8);

    const int pedalWidth = (area.getWidth() - 50) / 6;
    const int x0 = area.getX() + (area.getWidth() - 6 * pedalWidth - 50) / 2;

    for (int i = 0; i < numPedals; ++i)
        layOutPedal (pedals[(size_t) i],
                     { x0 + i * (pedalWidth + 10), area.getY(), juce::jmax (0, pedalWidth), area.getHeight() });

    repaint();
}

void PedalsModal::layOutPedal (PedalSlot& pedal, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int iw = juce::jmax (0, w - 22);
    const int ih = juce::jmax (0, h - 26);

    pedal.bounds = area;
    pedal.nameLabel.setBounds (x + 11, y + 13, iw, 18);

    const int knobRowX = x + 11 + iw / 2 - 20 * pedal.knobCount;

    for (int k = 0; k < maxKnobsPerPedal; ++k)
    {
        auto& slot = pedal.knobs[(size_t) k];

        if (k < pedal.knobCount)
        {
            slot.label.setBounds (knobRowX + 40 * k, y + 53, 40, 11);
            slot.knob.setBounds (knobRowX + 40 * k, y + 66, 40, 40);
        }
        else
        {
            slot.label.setBounds ({});
            slot.knob.setBounds ({});
        }
    }

    pedal.ledArea = { x + 11 + iw / 2 - 5, y + 120, 11, 11 };
    pedal.footswitch.setBounds (x + 11 + (iw - 42) / 2, y + 141 + (juce::jmax (42, ih - 128) - 42) / 2, 42, 42);
}

void PedalsModal::paint (juce::Graphics& g)
{
    const auto panel = OverlayBackdrop::paint (g, getLocalBounds(),
                                               { 0.9f, 12.0f, juce::Colour (0xff221c16), juce::Colour (0xff080706), true, 16.0f });

    // Fine grain across the panel.
    g.setColour (juce::Colour (0xff2c241c).withAlpha (0.4f));
    for (float y = panel.getY() + 10.0f; y < panel.getBottom() - 8.0f; y += 6.0f)
        g.drawHorizontalLine ((int) y, panel.getX() + 10.0f, panel.getRight() - 10.0f);

    g.setColour (juce::Colour (0xff1a1510).withAlpha (0.25f));
    for (float x = panel.getX() + 12.0f; x < panel.getRight() - 10.0f; x += 9.0f)
        g.drawVerticalLine ((int) x, panel.getY() + 10.0f, panel.getBottom() - 10.0f);

    g.setColour (juce::Colour (0xffc9a86c).withAlpha (0.28f));
    g.drawRoundedRectangle (panel, 16.0f, 1.6f);
    g.setColour (juce::Colour (0xfff0d9a8).withAlpha (0.08f));
    g.drawRoundedRectangle (panel.reduced (3.0f), 14.0f, 1.0f);

    // The board the pedals stand on, and its frame.
    const juce::Rectangle<float> board (panel.getX() + 16.0f, panel.getY() + 56.0f,
                                        juce::jmax (0.0f, panel.getWidth() - 32.0f),
                                        juce::jmax (0.0f, juce::jmax (0.0f, panel.getHeight() - 112.0f) - 44.0f));
    const juce::Rectangle<float> frame (board.getX() - 10.0f, board.getY() - 12.0f,
                                        board.getWidth() + 20.0f, board.getHeight() + 24.0f);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (frame.translated (0.0f, 3.0f), 12.0f);

    juce::ColourGradient surface (juce::Colour (0xff2a2118), board.getX(), board.getY(),
                                  juce::Colour (0xff120e0a), board.getX(), board.getBottom(), false);
    surface.addColour (0.45, juce::Colour (0xff1c1610));
    g.setGradientFill (surface);
    g.fillRoundedRectangle (frame, 12.0f);

    g.setColour (juce::Colour (0xff3a3024).withAlpha (0.35f));
    for (float y = board.getY() - 6.0f; y < board.getBottom() + 8.0f; y += 5.0f)
        g.drawLine (board.getX() - 4.0f, y, board.getRight() + 4.0f, y, 0.7f);

    g.setColour (juce::Colour (0xff6a6258).withAlpha (0.55f));
    g.drawRoundedRectangle (frame, 12.0f, 1.4f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (frame.reduced (2.0f), 10.0f, 1.0f);

    // Cable channel along the front edge of the board.
    const float channelWidth = juce::jmax (0.0f, board.getWidth() - 8.0f);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (board.getX() + 4.0f, board.getBottom() - 10.0f, channelWidth, 8.0f, 2.0f);
    g.setColour (juce::Colour (0xff333333).withAlpha (0.8f));
    for (float x = board.getX() + 6.0f; x < board.getX() + 4.0f + channelWidth - 2.0f; x += 3.0f)
        g.fillRect (x, board.getBottom() - 8.5f, 1.5f, 5.0f);

    for (const auto& pedal : pedals)
        paintPedal (g, pedal);
}

void PedalsModal::paintPedal (juce::Graphics& g, const PedalSlot& pedal) const
{
    if (pedal.bounds.getWidth() <= 0 || pedal.bounds.getHeight() <= 0)
        return;

    const auto area = pedal.bounds.toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool on = pedal.footswitch.getToggleState();
    const auto accent = pedal.accentColour;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (x + 0.5f, y + 6.0f, w + 2.0f, h, 11.0f);

    g.setColour (juce::Colour (0xff0a0a0a).withAlpha (0.85f));
    g.fillEllipse (x + 6.8f, y + h - 2.0f, 6.4f, 3.2f);
    g.fillEllipse (x + w - 13.2f, y + h - 2.0f, 6.4f, 3.2f);

    if (pedal.picture.isValid())
    {
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path outline;
            outline.addRoundedRectangle (area, 11.0f);
            g.reduceClipRegion (outline);

            g.setColour (juce::Colour (0xff12100e));
            g.fillRect (area);
            g.setOpacity (on ? 1.0f : 0.92f);
            g.drawImage (pedal.picture, area,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
            g.setOpacity (1.0f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawRoundedRectangle (area, 11.0f, 1.5f);

        if (on)
        {
            g.setColour (accent.withAlpha (0.28f));
            g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 11.0f, 2.2f);
        }
    }
    else
    {
        const auto body = pedal.bodyColour;
        juce::ColourGradient bodyFill (body.brighter (0.28f), x + 0.25f * w, y, body.darker (0.42f), x + w, y + h, false);
        bodyFill.addColour (0.35, body.brighter (0.06f));
        bodyFill.addColour (0.7, body.darker (0.18f));
        g.setGradientFill (bodyFill);
        g.fillRoundedRectangle (area, 11.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), x, y,
                                                 juce::Colours::transparentWhite, x, y + 0.42f * h, false));
        g.fillRoundedRectangle (x + 1.5f, y + 1.0f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, 0.42f * h - 2.0f), 11.0f);

        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawRoundedRectangle (area.reduced (1.2f), 10.0f, 1.3f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (area, 11.0f, 1.6f);

        if (on)
        {
            g.setColour (accent.withAlpha (0.22f));
            g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 11.0f, 2.0f);
        }

        const juce::Rectangle<float> plate (x + 9.0f, y + 7.0f, juce::jmax (0.0f, w - 18.0f), 28.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1714), plate.getX(), plate.getY(),
                                                 juce::Colour (0xff0a0908), plate.getX(), plate.getBottom(), false));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (accent.withAlpha (0.25f));
        g.drawRoundedRectangle (plate, 5.0f, 1.0f);
    }

    if (! pedal.ledArea.isEmpty())
    {
        const auto led = pedal.ledArea.toFloat();

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (led.expanded (3.0f));

        if (on)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillEllipse (led.expanded (7.0f));
            g.setColour (accent.withAlpha (0.55f));
            g.fillEllipse (led.expanded (3.5f));
            g.setGradientFill (juce::ColourGradient (accent.brighter (0.35f), led.getCentreX() - 2.0f, led.getY(),
                                                     accent.darker (0.2f), led.getCentreX(), led.getBottom(), false));
            g.fillEllipse (led);
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.fillEllipse (led.getX() + 2.8f, led.getY() + 1.2f, 0.45f * led.getWidth(),
                           juce::jmax (0.0f, led.getHeight() - 5.6f));
        }
        else
        {
            g.setColour (accent.darker (0.88f));
            g.fillEllipse (led);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawEllipse (led, 1.0f);
        }
    }

    const auto switchArea = pedal.footswitch.getBounds().toFloat();

    if (! switchArea.isEmpty())
    {
        const float sw = switchArea.getWidth(), sh = switchArea.getHeight();

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (switchArea.getX() - 4.0f, switchArea.getY() - 1.0f, sw + 8.0f, sh + 8.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), switchArea.getCentreX(), switchArea.getY() - 4.0f,
                                                 juce::Colour (0xff1a1a1a), switchArea.getCentreX(), switchArea.getBottom() + 4.0f,
                                                 false));
        g.fillEllipse (switchArea.expanded (3.0f));

        // The cap sinks a little while the pedal is on.
        const auto cap = on ? switchArea.translated (0.0f, 1.2f) : switchArea;
        juce::ColourGradient capFill (juce::Colour (0xffb0b0b0), cap.getCentreX() - 4.0f, cap.getY(),
                                      juce::Colour (0xff2a2a2a), cap.getCentreX() + 2.0f, cap.getBottom(), false);
        capFill.addColour (0.4, juce::Colour (0xff707070));
        g.setGradientFill (capFill);
        g.fillEllipse (cap);

        g.setColour (juce::Colours::white.withAlpha (on ? 0.35f : 0.18f));
        g.drawEllipse (cap.reduced (1.2f), 1.3f);

        g.setColour (juce::Colour (0xff0d0d0d));
        g.drawEllipse (cap.reduced (0.24f * sw), 1.8f);

        g.setColour (juce::Colours::white.withAlpha (0.28f));
        g.fillEllipse (cap.getX() + 0.22f * sw, cap.getY() + 0.16f * sh, 0.35f * sw, 0.22f * sh);
    }
}
