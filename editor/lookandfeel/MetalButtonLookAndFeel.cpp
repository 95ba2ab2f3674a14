/*
 * Draws a push button in the two steps JUCE asks for: drawButtonBackground() chooses a shade for
 * the state and passes it to MetalFace::paint(), then drawButtonText() sets the caption on top.
 * Both test for disabled first and pressed second, so a disabled button looks the same wherever
 * the mouse is. Nothing is kept between calls.
 */
#include "MetalButtonLookAndFeel.h"

#include "EditorFonts.h"
#include "painting/MetalFace.h"

void MetalButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool enabled = button.isEnabled();
    // An enabled button that is neither pressed nor highlighted takes none of the branches below
    // and keeps the defaults of Shade.
    MetalFace::Shade shade;

    if (! enabled)
    {
        shade.top = 0xFF1F1F1F; shade.bottom = 0xFF141414; shade.border = 0xFF333333;
    }
    else if (shouldDrawButtonAsDown)
    {
        shade.top = 0xFF1A1A1A; shade.bottom = 0xFF0D0D0D; shade.border = shouldDrawButtonAsHighlighted ? 0xFF666666 : 0xFF484848;
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        shade.top = 0xFF3A3A3A; shade.bottom = 0xFF252525; shade.border = 0xFF666666;
    }

    shade.shadowAlpha = enabled ? 0.5f : 0.25f;
    shade.sheenHeight = enabled && ! shouldDrawButtonAsDown ? 0.45f : 0.0f; // a pressed button loses its sheen
    MetalFace::paint (g, button.getWidth(), button.getHeight(), shade);
}

void MetalButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                             bool shouldDrawButtonAsDown)
{
    // The caption scales with the button: a height of 40 gives a 22-point-high font.
    g.setFont (EditorFonts::arialBold ((float) button.getHeight() * 0.55f));
    g.setColour (juce::Colour (! button.isEnabled()       ? 0xFF5A5A5A
                               : shouldDrawButtonAsDown   ? 0xFF888888
                                                          : 0xFFCCCCCC));
    // One line at most; the final 0 asks JUCE for its default limit on squeezing text, not for
    // unlimited squeezing.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}
