/*
 * Builds, lays out and paints the pedalboard overlay: six pedals side by side, each with a name,
 * up to three knobs, an LED and a footswitch. pedalTable() joins the parameter table with the
 * names, colours and pictures kept here, and the constructor turns each row into labels, knobs and
 * attachments. resized() places them through layOutPedal(), which also stores the rectangles that
 * paint() hands to PedalPainter. The on state is read from the footswitch at paint time, so a
 * parameter change reaches the screen through attachment, button and repaint.
 */
#include "PedalsModal.h"

#include "EditorColours.h"
#include "EditorFonts.h"
#include "PedalPainter.h"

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
        // Row i here is joined with row i of ParameterTable::pedals(), so the two have to be
        // reordered together.
        const std::array<Look, PedalsModal::numPedals> looks { {
            { "COMP",   EditorColours::compPedal,   BinaryData::pedal1_png, BinaryData::pedal1_pngSize },
            { "BOOST",  EditorColours::boostPedal,  BinaryData::pedal2_png, BinaryData::pedal2_pngSize },
            { "DIST",   EditorColours::distPedal,   BinaryData::pedal3_png, BinaryData::pedal3_pngSize },
            { "CHORUS", EditorColours::chorusPedal, BinaryData::pedal4_png, BinaryData::pedal4_pngSize },
            { "DELAY",  EditorColours::delayPedal,  BinaryData::pedal5_png, BinaryData::pedal5_pngSize },
            { "REVERB", EditorColours::reverbPedal, BinaryData::pedal6_png, BinaryData::pedal6_pngSize },
        } };

        // The loop below uses one index for both tables, so their counts must agree. A differing
        // order would still compile.
        static_assert (PedalsModal::numPedals == ParameterTable::numPedals);
        std::array<PedalDescription, PedalsModal::numPedals> table {};

        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& pedal = ParameterTable::pedals()[i];
            table[i] = { looks[i].name, pedal.onSwitch, looks[i].colours, looks[i].picture, looks[i].pictureSize, {} };

            // An entry stays null where the table has no knob or its id is not found. The
            // constructor stops at the first null parameterID, so a pedal's knobs have to fill the
            // entries from the front.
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

        // ImageCache shares the decoded picture while it still holds it, so reopening the overlay
        // soon need not decode the PNG again. Without data the image stays null and the body
        // colour is used.
        if (description.pictureData != nullptr && description.pictureSize > 0)
            pedal.picture = juce::ImageCache::getFromMemory (description.pictureData, description.pictureSize);

        pedal.nameLabel.setText (description.name, juce::dontSendNotification);
        pedal.nameLabel.setFont (EditorFonts::defaultSansSerif (11.5f));
        pedal.nameLabel.setJustificationType (juce::Justification::centred);
        pedal.nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffff6ea));
        pedal.nameLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (pedal.nameLabel);

        // A click has to flip the toggle state by itself: that state is what the attachment sends
        // to the parameter and what paint() reads.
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

            // knobCount ends as the number of slots in use, which layOutPedal() needs to centre
            // the row. Slots beyond it are not added as children.
            auto& slot = pedal.knobs[(size_t) pedal.knobCount++];

            slot.label.setText (knobDescription.label, juce::dontSendNotification);
            slot.label.setFont (EditorFonts::defaultSansSerif (8.5f));
            slot.label.setJustificationType (juce::Justification::centred);
            slot.label.setColour (juce::Label::textColourId, juce::Colour (0xffe8dfd2).withAlpha (0.72f));
            slot.label.setInterceptsMouseClicks (false, false);
            addAndMakeVisible (slot.label);

            // The attachment is the link between knob and parameter, so it has to be kept for as
            // long as the knob is shown.
            knobAttachments.push_back (slot.knob.attach (state, knobDescription.parameterID,
                                                         juce::Slider::RotaryHorizontalVerticalDrag,
                                                         knobLookAndFeel, this));
            slot.knob.setDescription (juce::String (knobDescription.label) + " knob of the " + description.name + " pedal");
            slot.knob.setExplicitFocusOrder (++focusOrder);
            addAndMakeVisible (slot.knob);
        }

        // Numbers start at 1 because JUCE reads 0 as "no explicit order". If the first pedal has
        // two knobs, they get 1 and 2, its footswitch 3, and the next pedal goes on from 4; the
        // close button comes last.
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
    // A component does not own its look-and-feel, so the footswitches let go of the shared one
    // before the members are destroyed.
    for (auto& pedal : pedals)
        pedal.footswitch.setLookAndFeel (nullptr);
}

juce::Rectangle<int> PedalsModal::getPedalBounds (int index) const
{
    // The check comes before the cast, since -1 as a size_t would index far outside the array.
    // Before the first layout a valid index gives an empty rectangle too.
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
    // Only the top and bottom of the area are cut away, so its x and width still describe the full
    // row and centre the button.
    closeButton.setBounds (area.getX() + (area.getWidth() - 130) / 2,
                           closeStrip.getY() + (closeStrip.getHeight() - 32) / 2, 130, 32);

    area.removeFromBottom (8);

    // Six pedals with five gaps of 10 make up the 50. An overlay 1000 wide leaves 948, so each
    // pedal gets 898 / 6 = 149, and x0 = 26 + (948 - 894 - 50) / 2 = 28 shares out the pixels lost
    // in rounding.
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
    // The inner size inside the pedal's border, held at zero so that a tiny window gives no
    // negative width or height.
    const int iw = juce::jmax (0, w - 22);
    const int ih = juce::jmax (0, h - 26);

    pedal.bounds = area;
    pedal.nameLabel.setBounds (x + 11, y + 13, iw, 18);

    // Each knob cell is 40 wide, so half the row is 20 per knob. With w = 149, iw is 127 and three
    // knobs start at x + 11 + 63 - 60 = x + 14.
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
    // The switch is centred in the height left below the LED. With h = 462, ih is 436 and the
    // offset (308 - 42) / 2 = 133 puts it at y + 274; on a short pedal jmax makes the offset 0 and
    // it stays at y + 141.
    pedal.footswitch.setBounds (x + 11 + (iw - 42) / 2, y + 141 + (juce::jmax (42, ih - 128) - 42) / 2, 42, 42);
}

void PedalsModal::paint (juce::Graphics& g)
{
    // The board goes first because the pedals are painted over it. Each temporary Pedal only
    // refers to the picture, which the slot keeps alive during the call.
    PedalPainter::paintBoard (g, getLocalBounds());

    for (const auto& pedal : pedals)
        PedalPainter::paintPedal (g, { pedal.bounds, pedal.ledArea, pedal.footswitch.getBounds(), pedal.bodyColour,
                                       pedal.accentColour, pedal.picture, pedal.footswitch.getToggleState() });
}
