/*
 * An overlay with one vertical slider per band of the cabinet equaliser, a button that flattens
 * them all and one that closes it. The constructor attaches each slider to its parameter, so the
 * band gains live in the processor's parameter state and not in this component. resized works out
 * the columns and keeps their area in bandArea, which paint then uses to place the 0 dB line.
 */
#include "EqModal.h"

#include "ChangeGestures.h"
#include "EditorFonts.h"
#include "painting/OverlayBackdrop.h"

namespace
{
    const juce::Colour bandColour { 0xff6eb6ff };

    // "31" below 1 kHz, "1.0k" below 10 kHz, "16k" from there on.
    juce::String frequencyLabel (float hertz)
    {
        // The cast drops the fraction, so 31.5 Hz reads "31".
        if (hertz < 1000.0f)
            return juce::String ((int) hertz);

        const float kilohertz = hertz / 1000.0f;
        return (hertz < 10000.0f ? juce::String (kilohertz, 1) : juce::String (kilohertz)) + "k";
    }
}

// The processor is held by reference and must outlive the overlay. The look-and-feel is not owned
// and may be null, in which case the buttons keep the one they inherit.
EqModal::EqModal (VirtualAmplifierProcessor& processorToUse, juce::LookAndFeel* buttonLookAndFeelToUse,
                      std::function<void()> onCloseToUse)
    : Overlay ("Cabinet EQ", std::move (onCloseToUse)),
      processor (processorToUse),
      buttonLookAndFeel (buttonLookAndFeelToUse)
{
    auto& state = processor.parameterState;

    addAndMakeVisible (titleLabel);
    titleLabel.setText ("CABINET EQ", juce::dontSendNotification);
    titleLabel.setFont (EditorFonts::defaultSansSerif (22.0f));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e0d4));

    addAndMakeVisible (subtitleLabel);
    // The text contains a non-ASCII character, so its encoding has to be stated; a plain char
    // pointer is taken as ASCII by juce::String.
    subtitleLabel.setText (juce::CharPointer_UTF8 ("10-BAND  \xc2\xb7  POST CABINET"), juce::dontSendNotification);
    subtitleLabel.setFont (EditorFonts::defaultSansSerif (11.0f, juce::Font::plain));
    subtitleLabel.setJustificationType (juce::Justification::centred);
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8a8074));

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        const auto* parameterID = ParamIDs::eqBands[(size_t) i];

        band.label.setText (frequencyLabel (PostCabinetEq::centreFrequencies[(size_t) i]),
                            juce::dontSendNotification);
        band.label.setFont (EditorFonts::defaultSansSerif (10.0f));
        band.label.setJustificationType (juce::Justification::centred);
        band.label.setColour (juce::Label::textColourId, bandColour);
        // Clicks on a caption pass through to whatever lies behind it.
        band.label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (band.label);

        bandAttachments.push_back (band.slider.attach (state, parameterID, juce::Slider::LinearVertical, nullptr, this));
        // Reuses the caption, so the label's text must be set before this line.
        band.slider.setDescription ("Gain of the " + band.label.getText() + " band of the cabinet equaliser");
        band.slider.setColour (juce::Slider::thumbColourId, bandColour);
        band.slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff2a2a2a));
        band.slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff141414));
        addAndMakeVisible (band.slider);
    }

    addAndMakeVisible (flatButton);
    flatButton.onClick = [this] { setAllBandsFlat(); };
    flatButton.setTitle ("FLAT");
    flatButton.setDescription ("Sets every band to 0 dB");
    if (buttonLookAndFeel != nullptr)
        flatButton.setLookAndFeel (buttonLookAndFeel);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { requestClose(); };
    closeButton.setTitle ("FECHAR");
    closeButton.setDescription ("Closes the cabinet equaliser");
    if (buttonLookAndFeel != nullptr)
        closeButton.setLookAndFeel (buttonLookAndFeel);
}

EqModal::~EqModal()
{
    // Detaches the shared look-and-feel before the buttons are destroyed; this is harmless if none
    // was set.
    flatButton.setLookAndFeel (nullptr);
    closeButton.setLookAndFeel (nullptr);
}

void EqModal::setAllBandsFlat()
{
    // Writes to the parameters, not the sliders, and makes each band a gesture of its own, so a
    // host sees a separate change per band. 0 dB is converted through the parameter's own range
    // because the host works with values from 0 to 1.
    for (const auto* parameterID : ParamIDs::eqBands)
        if (auto* parameter = processor.parameterState.getParameter (parameterID))
            ChangeGestures::setAsGesture (*parameter, parameter->convertTo0to1 (0.0f));
}

void EqModal::resized()
{
    // The rows are cut from this rectangle in turn, titles from the top and buttons from the
    // bottom, and the bands get what remains. Changing the order of the cuts moves everything
    // after them.
    auto area = getLocalBounds().reduced (28);

    titleLabel.setBounds (area.removeFromTop (30));
    subtitleLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (8);

    const auto strip = area.removeFromBottom (36);
    const int buttonHeight = juce::jmax (0, strip.getHeight() - 4);
    const int flatWidth = juce::jmin (100, area.getWidth());
    // The close button gets only the width the first one leaves, so they can't overlap: 150 pixels
    // give 100 and 50.
    const int closeWidth = juce::jmin (110, area.getWidth() - flatWidth);
    flatButton.setBounds (strip.getX(), strip.getY() + 2, flatWidth, buttonHeight);
    closeButton.setBounds (strip.getRight() - closeWidth, strip.getY() + 2, closeWidth, buttonHeight);

    area.removeFromBottom (10);
    bandArea = area;

    const int top = area.getY();
    const int m = area.getHeight();
    // The 72 is nine gaps of 8 between ten columns. A width of 572 gives columns of 50 that start
    // every 58 pixels, the last ending exactly at the right edge. The inset is then 12, leaving a
    // slider 26 wide.
    const int columnWidth = (area.getWidth() - 72) / 10;
    const int labelHeight = juce::jmin (16, m);
    const int inset = columnWidth / 4;
    // The caption is served first, then a gap of up to 4, then the slider. A height of 200 gives
    // 16, 4 and 180; a height of 18 gives 16, 2 and 0, never a negative size.
    const int sliderHeight = juce::jmax (0, m - labelHeight - juce::jmin (4, m - labelHeight));

    for (int i = 0; i < numBands; ++i)
    {
        const int columnX = area.getX() + i * (columnWidth + 8);
        auto& band = bands[(size_t) i];

        // Captions sit on the bottom edge of the band area. The width is clamped because
        // columnWidth goes negative when the area is much narrower than the gaps.
        band.label.setBounds (columnX, top + m - labelHeight, juce::jmax (0, columnWidth), labelHeight);
        band.slider.setBounds (columnX + inset, top,
                               juce::jmax (0, juce::jmax (0, columnWidth) - 2 * inset), sliderHeight);
    }

    repaint();
}

void EqModal::paint (juce::Graphics& g)
{
    const auto panel = OverlayBackdrop::paint (g, getLocalBounds(),
                                               { 0.88f, 16.0f, juce::Colour (0xff2a2622), juce::Colour (0xff0e0c0a), false, 12.0f });

    // The outline follows the rectangle the backdrop returns, so it stays on the panel wherever
    // that is placed.
    g.setColour (bandColour.withAlpha (0.28f));
    g.drawRoundedRectangle (panel, 12.0f, 1.5f);

    // The 0 dB line across the band columns.
    if (bandArea.getWidth() > 0 && bandArea.getHeight() > 0)
    {
        // A component paints before its children, so the line runs behind the sliders.
        g.setColour (bandColour.withAlpha (0.2f));
        g.drawHorizontalLine (bandArea.getY() + bandArea.getHeight() / 2,
                              (float) bandArea.getX(), (float) bandArea.getRight());
    }
}
