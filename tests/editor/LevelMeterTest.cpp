// The output meter: its tick-by-tick ballistics and what the bars show.
#include "EditorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const float minus48Db = std::pow (10.0f, -48.0f / 20.0f);

TEST (LevelMeter, FullScalePeakFallsBelowTheScaleAfter44SilentTicks)
{
    VUMeterComponent meter;
    meter.updateLevels (1.0f, 0.25f);
    EXPECT_FLOAT_EQ (meter.getLevelLeft(), 1.0f);
    EXPECT_FLOAT_EQ (meter.getLevelRight(), 0.25f);

    int ticks = 0;
    while (meter.getLevelLeft() >= minus48Db && ticks < 1000)
    {
        meter.updateLevels (0.0f, 0.0f);
        ++ticks;
    }
    EXPECT_EQ (ticks, 44);

    // A higher peak shows at once, a lower one does not pull the display down.
    meter.updateLevels (0.5f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getLevelLeft(), 0.5f);
    meter.updateLevels (0.1f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getLevelLeft(), 0.5f * 0.88f);
}

TEST (LevelMeter, ClipLampHoldsFor30TicksAfterTheLastFullScalePeak)
{
    struct Case { float left, right; bool lights; };
    const Case cases[] { { 1.0f, 0.0f, true }, { 0.0f, 1.0f, true }, { 3.0f, 3.0f, true },
                         { 0.999f, 0.999f, false }, { 0.0f, 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        VUMeterComponent meter;
        meter.updateLevels (c.left, c.right);
        EXPECT_EQ (meter.getClipHoldTicks() > 0, c.lights);
    }

    // The lamp follows the raw peaks: a display still above full scale does not keep it lit,
    // and the lamp goes out exactly 30 ticks after the last overload.
    VUMeterComponent meter;
    meter.updateLevels (100.0f, 0.0f);
    for (int i = 0; i < 29; ++i)
        meter.updateLevels (0.9f, 0.9f);
    EXPECT_EQ (meter.getClipHoldTicks(), 1);
    meter.updateLevels (0.9f, 0.9f);
    EXPECT_EQ (meter.getClipHoldTicks(), 0);
    EXPECT_GT (meter.getLevelLeft(), 1.0f);

    meter.updateLevels (0.0f, 1.0f);
    EXPECT_EQ (meter.getClipHoldTicks(), 30);
}

// Columns of one bar row that show a lit zone colour.
int litColumns (const juce::Image& image, int row)
{
    int count = 0;
    for (int x = 11; x < 160; ++x)
    {
        const auto p = image.getPixelAt (x, row);
        if (juce::jmax (p.getRed(), p.getGreen()) > 100)
            ++count;
    }
    return count;
}

TEST (LevelMeter, BarsFillOnTheDecibelScale)
{
    struct Case { float level; int minColumns, maxColumns; bool redZone; };
    const Case cases[] {
        { 0.00001f, 0, 0, false },            // counts as silence
        { minus48Db * 0.9f, 0, 0, false },    // below the scale
        { 0.5f, 129, 132, false },            // -6.02 dB: 87.5 % of 149
        { 0.1f, 85, 89, false },              // -20 dB: green only
        { 1.0f, 148, 149, true },
        { 2.0f, 148, 149, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        VUMeterComponent meter;
        meter.setSize (168, 16);
        meter.updateLevels (c.level, 0.0f);
        const auto image = editor_test::render (meter);

        const int left = litColumns (image, 4); // left bar: y 2 to 7
        EXPECT_GE (left, c.minColumns);
        EXPECT_LE (left, c.maxColumns);
        EXPECT_EQ (litColumns (image, 11), 0); // right bar (y 9 to 14) stays dark

        const auto end = image.getPixelAt (157, 4);
        EXPECT_EQ (end.getRed() > 200 && end.getGreen() < 100, c.redZone) << end.toDisplayString (true);

        const auto lamp = image.getPixelAt (163, 3);
        EXPECT_EQ (lamp.getRed() > 200, c.level >= 1.0f) << lamp.toDisplayString (true);
    }
}
} // namespace
