// Where the editor puts its controls and captions, at the default size and at the extremes.
#include "EditorTestAccess.h"
#include "ProcessorFixture.h"

namespace
{
using editor_test::FaceControls;

// Pins pixel positions as plain numbers, so a changed proportion or margin shows up here even when
// the editor and the layout still agree with each other. A different default size ends the test at
// once, because the figures below hold for 1280 by 480 only.
TEST (EditorLayout, DefaultSizeLinesControlsUpWithThePanel)
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor (processor);
    FaceControls controls (editor);

    ASSERT_EQ (editor.getWidth(), 1280);
    ASSERT_EQ (editor.getHeight(), 480);

    // Captions are read from the layout for the same size, not from the editor's children. Knobs
    // and captions both step by 77 pixels, and the first caption's centre, 433 + 40 = 473, falls
    // within a pixel of its knob's, 443 + 30.5 = 473.5.
    const auto face = FaceLayout::layoutFor (1280, 480);
    const int knobX[] { 443, 520, 597, 674, 751, 828, 905 };
    const int captionX[] { 433, 510, 587, 664, 741, 818, 895 };
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (controls.knobs()[(size_t) k]->getBounds(), juce::Rectangle<int> (knobX[k], 302, 61, 91)) << "knob " << k;
        EXPECT_EQ (face.knobCaptions[(size_t) k], juce::Rectangle<int> (captionX[k], 290, 80, 20)) << "caption " << k;
    }

    EXPECT_EQ (controls.powerSwitch().getBounds(), juce::Rectangle<int> (341, 305, 26, 62));
    EXPECT_EQ (controls.cleanSwitch().getBounds(), juce::Rectangle<int> (382, 305, 26, 62));
    EXPECT_EQ (face.powerCaption.getPosition(), juce::Point<int> (324, 287));
    EXPECT_EQ (face.cleanCaption.getPosition(), juce::Point<int> (364, 287));
    EXPECT_EQ (face.crunchCaption.getPosition(), juce::Point<int> (364, 364));

    // Corner-anchored blocks
    EXPECT_EQ (controls.loadIrButton().getBounds(), juce::Rectangle<int> (1103, 454, 168, 22));
    // These blocks stack upwards from the bottom edge with gaps of 4: the button starts at 454,
    // the meter ends at 434 + 16 = 450, and "Output +" ends at 408 + 22 = 430, above the meter's
    // top at 434. All three share the right edge x = 1271.
    EXPECT_EQ (controls.levelMeter().getBounds(), juce::Rectangle<int> (1103, 434, 168, 16));
    EXPECT_EQ (controls.inputSlider().getBounds(), juce::Rectangle<int> (1129, 357, 116, 22));
    EXPECT_EQ (controls.outputUpButton().getBounds(), juce::Rectangle<int> (1247, 408, 24, 22));
    EXPECT_EQ (controls.pedalsButton().getBounds(), juce::Rectangle<int> (10, 430, 128, 36));
    EXPECT_EQ (controls.cabinetSelector().getBounds(), juce::Rectangle<int> (1068, 47, 196, 24));
    EXPECT_EQ (controls.eqButton().getBounds(), juce::Rectangle<int> (1068, 75, 196, 24));
}

TEST (EditorLayout, ExtremeSizesKeepEveryRectangleInsideTheWindow)
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor (processor);
    FaceControls controls (editor);

    // The first two sizes in the loop below are these limits written out again, so a changed limit
    // has to be changed in both places.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 360);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1500);

    for (auto [w, h] : { std::pair { 960, 360 }, std::pair { 3000, 1500 }, std::pair { 961, 361 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        editor.setSize (w, h);
        const juce::Rectangle<int> window (0, 0, w, h);

        for (auto* child : editor.getChildren())
        {
            const auto b = child->getBounds();
            // A rectangle with no width or height can still count as contained in the window, so
            // the size is tested separately.
            EXPECT_TRUE (b.getWidth() > 0 && b.getHeight() > 0 && window.contains (b))
                << child->getName() << " at " << b.toString();
        }

        const auto face = FaceLayout::layoutFor (w, h);
        for (const auto& caption : face.knobCaptions)
            EXPECT_TRUE (window.contains (caption)) << caption.toString();

        // Proportional controls follow the window; the right-hand blocks keep their pixel size.
        EXPECT_EQ (controls.knobs()[0]->getWidth(), juce::roundToInt ((float) w * 0.048f));
        // At 960 by 360 this corner is (951, 356) and the first knob is 46.08 rounded to 46 wide;
        // at 3000 by 1500 they are (2991, 1496) and 144.
        EXPECT_EQ (controls.loadIrButton().getBounds().getBottomRight(), juce::Point<int> (w - 9, h - 4));
        EXPECT_EQ (controls.levelMeter().getWidth(), 168);

        // The picture is stretched over the whole window, not letter-boxed: the blue covering
        // is still under the nameplate row and the panel under the knob row.
        const auto image = editor_test::render (editor);
        // Both sample points are fractions of the window, so they stay on the same part of a
        // stretched picture: at 960 by 360 they are (480, 43) and (240, 223). A control moved over
        // either point would change the colour that is read.
        const auto covering = image.getPixelAt (w / 2, juce::roundToInt ((float) h * 0.12f));
        EXPECT_GT (covering.getBlue(), covering.getRed() + 20) << covering.toDisplayString (true);
        const auto panel = image.getPixelAt (juce::roundToInt ((float) w * 0.25f), juce::roundToInt ((float) h * 0.62f));
        EXPECT_GT (panel.getBrightness(), 0.5f) << panel.toDisplayString (true);
    }
}

// The corners of the allowed sizes: no control covers another and the captions stay apart. (The
// cabinet panel is the drawing the selector and "EQ" sit on, not a control.)
TEST (EditorLayout, NoControlCoversAnotherAtAnyAllowedSize)
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor (processor);
    FaceControls controls (editor);

    // Horizontal space between two captions' texts, each centred in its area.
    auto gapBetween = [] (const juce::Font& font, const char* left, juce::Rectangle<int> leftArea,
                          const char* right, juce::Rectangle<int> rightArea)
    {
        // Texts 60 and 70 wide, centred at 473 and 550, end at 503 and start at 515, a gap of 12;
        // overlapping texts give a negative gap. The areas themselves can't be compared: at the
        // default size they are 80 wide but only 77 apart, so neighbours overlap by 3.
        const float leftEnd = leftArea.toFloat().getCentreX() + font.getStringWidthFloat (left) * 0.5f;
        const float rightStart = rightArea.toFloat().getCentreX() - font.getStringWidthFloat (right) * 0.5f;
        return rightStart - leftEnd;
    };

    // Matched to the layout's knob captions by index, so the order and the number of texts must
    // follow the knobs from left to right.
    const char* captions[] { "BASS", "MID", "TREBLE", "OVERDRIVE", "PRESENCE", "MASTER", "GATE" };

    // The four corners of the allowed range plus the default size. The mixed pairs, 960 by 1500
    // and 3000 by 360, give the most extreme proportions, where widths and heights scale furthest
    // apart.
    for (auto [w, h] : { std::pair { 960, 360 }, std::pair { 1280, 480 }, std::pair { 960, 1500 },
                         std::pair { 3000, 360 }, std::pair { 3000, 1500 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        editor.setSize (w, h);

        juce::Array<juce::Component*> children;
        for (auto* child : editor.getChildren())
            if (child != &controls.cabinetPanel() && ! child->isAlwaysOnTop()) // the resize corner
                children.add (child);
        // The 20 face controls, the level meter and the "INPUT" and "OUTPUT" labels. The fixed
        // count stops the pairwise check from passing merely because children are missing; a new
        // child on the face has to be counted here.
        ASSERT_EQ (children.size(), 23);

        auto describe = [] (juce::Component* c)
        {
            const auto* label = dynamic_cast<juce::Label*> (c);
            return (label != nullptr ? label->getText() : c->getTitle()) + " at " + c->getBounds().toString();
        };

        // Starting j at i + 1 visits each pair once and never compares a control with itself, 253
        // pairs for 23 children. Rectangles that only share an edge do not intersect, so touching
        // controls pass.
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE (children[i]->getBounds().intersects (children[j]->getBounds()))
                    << describe (children[i]) << " and " << describe (children[j]);

        const auto face = FaceLayout::layoutFor (w, h);
        const auto knobFont = FacePainter::knobCaptionFont (w);
        // Compares each caption with its right-hand neighbour. Testing k + 1 against the size
        // stops at the last pair and avoids subtracting from an unsigned size.
        for (size_t k = 0; k + 1 < face.knobCaptions.size(); ++k)
            EXPECT_GE (gapBetween (knobFont, captions[k], face.knobCaptions[k],
                                   captions[k + 1], face.knobCaptions[k + 1]), 3.0f) << captions[k];

        EXPECT_GE (gapBetween (FacePainter::leverCaptionFont (w), "POWER", face.powerCaption, "CLEAN", face.cleanCaption), 2.0f);
    }
}

// Each control found on the face sits where the layout puts it, also at sizes where rounding
// and truncation part ways.
TEST (EditorLayout, EveryControlIsWhereTheLayoutSays)
{
    VirtualAmplifierProcessor processor;
    VirtualAmplifierEditor editor (processor);
    FaceControls controls (editor);

    // At 2999 wide a knob is 2999 * 0.048 = 143.952, which rounds to 144 but truncates to 143, so
    // an editor and a layout that convert differently would disagree here.
    for (auto [w, h] : { std::pair { 1280, 480 }, std::pair { 1001, 377 }, std::pair { 2999, 1499 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        editor.setSize (w, h);
        const auto face = FaceLayout::layoutFor (w, h);
        const auto knobs = controls.knobs();

        for (size_t k = 0; k < knobs.size(); ++k)
            EXPECT_EQ (knobs[k]->getBounds(), face.knobs[k]) << FaceLayout::knobCaptions[k];

        // Expected bounds come from the layout itself, so this finds a control given the wrong
        // rectangle, not a wrong layout; the fixed numbers in the default-size test cover that.
        const std::pair<juce::Component*, juce::Rectangle<int>> placed[] {
            { &controls.powerSwitch(), face.powerSwitch },           { &controls.cleanSwitch(), face.cleanSwitch },
            { &controls.loadIrButton(), face.loadIrButton },         { &controls.levelMeter(), face.levelMeter },
            { &controls.inputDownButton(), face.inputDownButton },   { &controls.inputUpButton(), face.inputUpButton },
            { &controls.inputSlider(), face.inputSlider },           { &controls.outputDownButton(), face.outputDownButton },
            { &controls.outputUpButton(), face.outputUpButton },     { &controls.outputSlider(), face.outputSlider },
            { &controls.resetButton(), face.resetButton },           { &controls.pedalsButton(), face.pedalsButton },
            { &controls.cabinetPanel(), face.cabinetPanel },         { &controls.cabinetSelector(), face.cabinetSelector },
            { &controls.eqButton(), face.eqButton },
        };
        for (const auto& [control, bounds] : placed)
            EXPECT_EQ (control->getBounds(), bounds) << control->getTitle();

        // The captions are labels, found by what they say.
        for (auto [text, bounds] : { std::pair { "INPUT", face.inputLabel }, std::pair { "OUTPUT", face.outputLabel } })
        {
            // The capture makes a named String from the structured binding, which a lambda cannot
            // capture directly before C++20.
            auto* label = editor_test::findFirst<juce::Label> (editor, [text = juce::String (text)] (juce::Label& l) { return l.getText() == text; });
            ASSERT_NE (label, nullptr) << text;
            EXPECT_EQ (label->getBounds(), bounds) << text;
        }
    }
}

TEST (EditorLayout, DrawnBlocksSplitTheirInnerArea)
{
    // The "PEDALS" button at its editor size
    const auto pedals = PedalsButtonLookAndFeel::layoutFor ({ 0, 0, 128, 36 });
    // Insets of 8 and 5 leave 128 - 16 = 112 by 36 - 10 = 26. The text starts 7 after the icon, at
    // 8 + 30 + 7 = 45, and ends at 120 with the inner area.
    EXPECT_EQ (pedals.inner, juce::Rectangle<float> (8.0f, 5.0f, 112.0f, 26.0f));
    EXPECT_FLOAT_EQ (pedals.iconWidth, 30.0f);
    EXPECT_EQ (pedals.textArea, juce::Rectangle<int> (45, 6, 75, 24));

    // A button too small for anything collapses to empty areas, never negative ones.
    const auto tiny = PedalsButtonLookAndFeel::layoutFor ({ 0, 0, 10, 6 });
    // Taking 8 from both sides of a width of 10 would leave -6, hence the checks against zero.
    EXPECT_GE (tiny.iconBox.getWidth(), 0.0f);
    EXPECT_GE (tiny.textArea.getWidth(), 0);
    EXPECT_GE (tiny.textArea.getHeight(), 0);

    // The cabinet panel at its editor size
    const auto cabinet = CabinetBlockPanel::layoutFor (210);
    EXPECT_EQ (cabinet.iconBox, juce::Rectangle<float> (9.5f, 6.5f, 30.0f, 26.0f));
    EXPECT_NEAR (cabinet.speakerRadius, 3.984f, 1.0e-4f);
    // Top row first, left before right. The centres lie 6 across and 5.25 down from the middle of
    // the icon box, (24.5, 19.5). Rows are 10.5 apart, more than two radii (7.968), so the circles
    // do not touch.
    const juce::Point<float> speakers[] { { 18.5f, 14.25f }, { 30.5f, 14.25f }, { 18.5f, 24.75f }, { 30.5f, 24.75f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (cabinet.speakerCentres[i].x, speakers[i].x, 1.0e-4f) << i;
        EXPECT_NEAR (cabinet.speakerCentres[i].y, speakers[i].y, 1.0e-4f) << i;
    }
    EXPECT_EQ (cabinet.headingArea, juce::Rectangle<int> (48, 6, 153, 28));
}
} // namespace
