/*
 * Turns peaks into two falling bars and a clip lamp. Each tick updateLevels() stores the new
 * levels and the lamp's countdown, and paint() only reads them, so repainting more often does not
 * speed up the decay. Both run on the message thread, since the editor's timer calls the update,
 * and the fields need no locking.
 */
#include "VUMeterComponent.h"

#include "EditorFonts.h"

void VUMeterComponent::updateLevels (float peakLeft, float peakRight) noexcept
{
    // After a peak of 1.0 and then silence, the level goes 0.88, 0.774 and so on, about 1.1 dB per
    // tick.
    levelLeft = juce::jmax (levelLeft * decayPerTick, peakLeft);
    levelRight = juce::jmax (levelRight * decayPerTick, peakRight);

    // The raw peaks decide, not the decayed display.
    if (peakLeft >= 1.0f || peakRight >= 1.0f)
        clipHoldTicks = clipHoldLength;
    else if (clipHoldTicks > 0)
        --clipHoldTicks;
}

void VUMeterComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const bool clipLit = clipHoldTicks > 0;

    // Case and frame
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0A0A0A), 0.0f, 0.0f,
                                             juce::Colour (0xFF181818), w, 0.0f, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);
    g.setColour (juce::Colour (0xFF303030));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 0.8f);

    // Clip lamp
    g.setColour (juce::Colour (clipLit ? 0xFFFF0000 : 0xFF2A0000));
    g.fillRoundedRectangle (w - 6.0f, 1.0f, 5.0f, h - 2.0f, 1.0f);
    g.setFont (EditorFonts::arialBold (6.0f));
    g.setColour (juce::Colour (clipLit ? 0xFFFF8888 : 0xFF444444));
    g.drawText ("C", (int) (w - 6.0f), 0, 5, (int) h, juce::Justification::centred, true);

    // Rows: 9 px for the letters on the left, the lamp and spacing on the right.
    const float rowHeight = (h - 6.0f) * 0.5f;
    g.setFont (EditorFonts::arialBold (7.0f));
    g.setColour (juce::Colour (0xFF777777));
    g.drawText ("L", 1, 2, 9, (int) rowHeight, juce::Justification::centred, true);
    g.drawText ("R", 1, (int) (rowHeight + 4.0f), 9, (int) rowHeight, juce::Justification::centred, true);

    // The 19 px are 11 on the left and 8 for lamp and spacing. In a 168 x 16 meter each bar is 149
    // x 5 px.
    drawMeterBar (g, 11.0f, 2.0f, w - 19.0f, rowHeight, levelLeft);
    drawMeterBar (g, 11.0f, rowHeight + 4.0f, w - 19.0f, rowHeight, levelRight);
}

void VUMeterComponent::drawMeterBar (juce::Graphics& g, float x, float y, float len, float th, float level) const
{
    // The logarithm of 0 is minus infinity, so tiny levels get -60 dB, which lies below the scale
    // and leaves the bar empty.
    const float db = level > 0.00001f ? juce::jmax (20.0f * std::log10 (level), -100.0f) : -60.0f;
    // Maps -48 to 0 dB onto the length: -12 dB fills 36 / 48 = 75%, and louder than 0 dB stays at
    // full length.
    const float filled = juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f) * len;

    g.setColour (juce::Colour (0xFF141414));
    g.fillRect (x, y, len, th);

    // Green to -14.4 dB, yellow to -4.8 dB, red above; each gradient spans its whole zone.
    const float greenEnd = 0.7f * len;
    const float yellowEnd = 0.9f * len;

    if (const float w = juce::jmin (greenEnd, filled); w > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF00C040), x, y,
                                                 juce::Colour (0xFF00FF70), x + greenEnd, y, false));
        g.fillRect (x, y, w, th);
    }

    // At 75% filled, yellow gets the 5% beyond the green zone; the red width is negative, so red
    // is skipped.
    if (const float w = juce::jmin (yellowEnd - greenEnd, filled - greenEnd); w > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFE000), x + greenEnd, y,
                                                 juce::Colour (0xFFFFB000), x + yellowEnd, y, false));
        g.fillRect (x + greenEnd, y, w, th);
    }

    if (const float w = filled - yellowEnd; w > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFF4400), x + yellowEnd, y,
                                                 juce::Colour (0xFFFF0000), x + len, y, false));
        g.fillRect (x + yellowEnd, y, w, th);
    }

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // Marks every 6 dB, drawn last to stay visible over the fill; -6 dB lies at 87.5% of the
    // length.
    for (float d = -6.0f; d >= -42.0f; d -= 6.0f)
    {
        const float px = x + (d + 48.0f) / 48.0f * len;
        g.drawLine (px, y, px, y + th, 0.5f);
    }
}
