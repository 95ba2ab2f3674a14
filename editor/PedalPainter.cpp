/*
 * Draws the pedalboard from shapes, gradients and optional pictures: first the panel with its
 * framed board, then one pedal per call. paintBoard measures everything from the panel rectangle
 * that the backdrop returns, while paintPedal works from the rectangles, colours and on flag of
 * the Pedal it is given. Both paint back to front, so a shadow or glow comes before the shape that
 * covers its middle. The board must be painted before the pedals, because its opaque frame would
 * cover them.
 */
#include "PedalPainter.h"

#include "painting/OverlayBackdrop.h"

void PedalPainter::paintBoard (juce::Graphics& g, juce::Rectangle<int> overlayBounds)
{
    const auto panel = OverlayBackdrop::paint (g, overlayBounds,
                                               { 0.9f, 12.0f, juce::Colour (0xff221c16), juce::Colour (0xff080706), true, 16.0f });

    // Fine grain across the panel.
    g.setColour (juce::Colour (0xff2c241c).withAlpha (0.4f));
    // The inset keeps the ends of the lines within the panel's 16 px rounded corners.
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
    // The frame reaches 10 px past the board at the sides and 12 px above and below. For a panel
    // of 800 x 400 the board is 768 x 244 and the frame 788 x 268.
    const juce::Rectangle<float> frame (board.getX() - 10.0f, board.getY() - 12.0f,
                                        board.getWidth() + 20.0f, board.getHeight() + 24.0f);

    // Drawn 3 px lower and before the opaque frame, so just a strip along the bottom edge stays
    // visible.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (frame.translated (0.0f, 3.0f), 12.0f);

    juce::ColourGradient surface (juce::Colour (0xff2a2118), board.getX(), board.getY(),
                                  juce::Colour (0xff120e0a), board.getX(), board.getBottom(), false);
    surface.addColour (0.45, juce::Colour (0xff1c1610));
    g.setGradientFill (surface);
    g.fillRoundedRectangle (frame, 12.0f);

    g.setColour (juce::Colour (0xff3a3024).withAlpha (0.35f));
    // The lines overrun the board but stop short of the frame's edge, which keeps them off its
    // border.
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
    // Each slot is 1.5 px wide and starts more than 2 px before the channel's right end, so none
    // sticks out. With a channel of zero width the loop draws nothing.
    for (float x = board.getX() + 6.0f; x < board.getX() + 4.0f + channelWidth - 2.0f; x += 3.0f)
        g.fillRect (x, board.getBottom() - 8.5f, 1.5f, 5.0f);
}

void PedalPainter::paintPedal (juce::Graphics& g, const Pedal& pedal)
{
    // A pedal without an area is skipped whole, its lamp and footswitch included.
    if (pedal.bounds.getWidth() <= 0 || pedal.bounds.getHeight() <= 0)
        return;

    const auto area = pedal.bounds.toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool on = pedal.on;
    const auto accent = pedal.accent;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (x + 0.5f, y + 6.0f, w + 2.0f, h, 11.0f);

    g.setColour (juce::Colour (0xff0a0a0a).withAlpha (0.85f));
    // Both feet are centred 10 px in from the sides. The body painted next covers their top 2 px
    // and leaves 1.2 px showing.
    g.fillEllipse (x + 6.8f, y + h - 2.0f, 6.4f, 3.2f);
    g.fillEllipse (x + w - 13.2f, y + h - 2.0f, 6.4f, 3.2f);

    if (pedal.picture.isValid())
    {
        {
            // The clip rounds the picture's corners. It has to end with this block, or the outer
            // half of the border strokes below would be cut off.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path outline;
            outline.addRoundedRectangle (area, 11.0f);
            g.reduceClipRegion (outline);

            g.setColour (juce::Colour (0xff12100e));
            g.fillRect (area);
            // When the pedal is off, the dark fill behind shows through slightly and dims the
            // picture.
            g.setOpacity (on ? 1.0f : 0.92f);
            // The picture keeps its proportions and fills the pedal, cropping what overhangs: 200
            // x 300 in a 150 x 300 pedal loses 25 px on each side.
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
        const auto body = pedal.body;
        // Light falls from the upper left: the colour darkens towards the bottom right corner.
        juce::ColourGradient bodyFill (body.brighter (0.28f), x + 0.25f * w, y, body.darker (0.42f), x + w, y + h, false);
        bodyFill.addColour (0.35, body.brighter (0.06f));
        bodyFill.addColour (0.7, body.darker (0.18f));
        g.setGradientFill (bodyFill);
        g.fillRoundedRectangle (area, 11.0f);

        // The gloss fades out at 42% of the height, and its shape ends 1 px sooner, so no hard
        // edge shows: on a 300 px pedal, 125 px against 126.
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

        // The plate's height is fixed and just its width follows the pedal. It is drawn only for
        // pedals without a picture.
        const juce::Rectangle<float> plate (x + 9.0f, y + 7.0f, juce::jmax (0.0f, w - 18.0f), 28.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1714), plate.getX(), plate.getY(),
                                                 juce::Colour (0xff0a0908), plate.getX(), plate.getBottom(), false));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (accent.withAlpha (0.25f));
        g.drawRoundedRectangle (plate, 5.0f, 1.0f);
    }

    // An empty lamp area means no lamp.
    if (! pedal.ledArea.isEmpty())
    {
        const auto led = pedal.ledArea.toFloat();

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (led.expanded (3.0f));

        if (on)
        {
            // The glow is built from the widest, faintest ellipse inwards, so it grows stronger
            // towards the lamp.
            g.setColour (accent.withAlpha (0.25f));
            g.fillEllipse (led.expanded (7.0f));
            g.setColour (accent.withAlpha (0.55f));
            g.fillEllipse (led.expanded (3.5f));
            g.setGradientFill (juce::ColourGradient (accent.brighter (0.35f), led.getCentreX() - 2.0f, led.getY(),
                                                     accent.darker (0.2f), led.getCentreX(), led.getBottom(), false));
            g.fillEllipse (led);
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            // On a 12 px lamp the highlight is 5.4 x 6.4 px; the clamp covers lamps less than 5.6
            // px high.
            g.fillEllipse (led.getX() + 2.8f, led.getY() + 1.2f, 0.45f * led.getWidth(),
                           juce::jmax (0.0f, led.getHeight() - 5.6f));
        }
        else
        {
            // An unlit lamp keeps a trace of its accent colour.
            g.setColour (accent.darker (0.88f));
            g.fillEllipse (led);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawEllipse (led, 1.0f);
        }
    }

    const auto switchArea = pedal.footswitch.toFloat();

    if (! switchArea.isEmpty())
    {
        const float sw = switchArea.getWidth(), sh = switchArea.getHeight();

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (switchArea.getX() - 4.0f, switchArea.getY() - 1.0f, sw + 8.0f, sh + 8.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), switchArea.getCentreX(), switchArea.getY() - 4.0f,
                                                 juce::Colour (0xff1a1a1a), switchArea.getCentreX(), switchArea.getBottom() + 4.0f,
                                                 false));
        // This collar stays put when the cap sinks. Its 3 px margin is more than the cap's 1.2 px
        // travel, so the cap remains inside it.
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
        // The ring is inset by the width on both axes: on a 40 px switch, 9.6 px a side leaves
        // 20.8 px.
        g.drawEllipse (cap.reduced (0.24f * sw), 1.8f);

        g.setColour (juce::Colours::white.withAlpha (0.28f));
        // Placed relative to the cap, so the highlight sinks with it.
        g.fillEllipse (cap.getX() + 0.22f * sw, cap.getY() + 0.16f * sh, 0.35f * sw, 0.22f * sh);
    }
}
