/*
 * Picks caption fonts by window width and draws the captions into the rectangles of a Face. The
 * width passed in should be the one the Face was laid out for, or text and boxes no longer match.
 */
#include "FacePainter.h"

#include "EditorColours.h"
#include "EditorFonts.h"

namespace
{
// At 960 wide the scale is 0.75, giving 8.25 for knobs and 7.5 for levers; from 1280 up it stays
// 1.
float captionScale (int width)
{
    return juce::jmin (1.0f, (float) width / (float) FaceLayout::defaultWidth);
}
} // namespace

juce::Font FacePainter::knobCaptionFont (int width)  { return EditorFonts::arialBold (11.0f * captionScale (width)); }
juce::Font FacePainter::leverCaptionFont (int width) { return EditorFonts::arialBold (10.0f * captionScale (width)); }

void FacePainter::paintCaptions (juce::Graphics& g, const FaceLayout::Face& face, int width)
{
    g.setColour (EditorColours::engravingColour);
    g.setFont (knobCaptionFont (width));
    for (size_t k = 0; k < FaceLayout::knobCaptions.size(); ++k)
        g.drawText (FaceLayout::knobCaptions[k], face.knobCaptions[k], juce::Justification::centred, false);

    // The clean switch's lever up is the clean channel, down the crunch channel.
    g.setFont (leverCaptionFont (width));
    g.drawText ("CLEAN", face.cleanCaption, juce::Justification::centred, true);
    g.drawText ("CRUNCH", face.crunchCaption, juce::Justification::centred, true);
    g.drawText ("POWER", face.powerCaption, juce::Justification::centred, true);
}
