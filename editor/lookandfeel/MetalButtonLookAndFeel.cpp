#include "MetalButtonLookAndFeel.h"

#include "EditorFonts.h"

void MetalButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const float rx = 0.5f;
    const float ry = 0.5f;
    const float rw = (float) juce::jmax (button.getWidth() - 1, 0);
    const float rh = (float) juce::jmax (button.getHeight() - 1, 0);
    const bool enabled = button.isEnabled();

    juce::uint32 top = 0xFF2C2C2C, bottom = 0xFF1A1A1A, border = 0xFF484848;

    if (! enabled)
    {
        top = 0xFF1F1F1F; bottom = 0xFF141414; border = 0xFF333333;
    }
    else if (shouldDrawButtonAsDown)
    {
        top = 0xFF1A1A1A; bottom = 0xFF0D0D0D; border = shouldDrawButtonAsHighlighted ? 0xFF666666 : 0xFF484848;
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        top = 0xFF3A3A3A; bottom = 0xFF252525; border = 0xFF666666;
    }

    g.setColour (juce::Colours::black.withAlpha (enabled ? 0.5f : 0.25f));
    g.fillRoundedRectangle (rx + 0.5f, ry + 1.0f, rw, rh, 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (top), rx, ry, juce::Colour (bottom), rx, ry + rh, false));
    g.fillRoundedRectangle (rx, ry, rw, rh, 3.0f);

    if (enabled && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (rx + 1.0f, ry + 1.0f, rw - 2.0f, 0.45f * rh, 3.0f);
    }

    g.setColour (juce::Colour (border));
    g.drawRoundedRectangle (rx, ry, rw, rh, 3.0f, 0.9f);
}

void MetalButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                             bool shouldDrawButtonAsDown)
{
    g.setFont (EditorFonts::arialBold ((float) button.getHeight() * 0.55f));
    g.setColour (juce::Colour (! button.isEnabled()       ? 0xFF5A5A5A
                               : shouldDrawButtonAsDown   ? 0xFF888888
                                                          : 0xFFCCCCCC));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}
