#include "PedalsModal.h"

#include "OverlayTestSupport.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace overlay_support;
using testing_support::getParam;
using testing_support::setParam;

namespace
{
    struct PedalCase
    {
        const char* name;
        const char* onParameter;
        juce::uint32 accent;
        std::vector<const char*> knobParameters;
    };

    const std::vector<PedalCase> pedalCases {
        { "COMP",   ParamIDs::pedCompOn,   0xff7ec8ff, { ParamIDs::pedCompAmount, ParamIDs::pedCompSustain } },
        { "BOOST",  ParamIDs::pedBoostOn,  0xff7dff9e, { ParamIDs::pedBoostDrive, ParamIDs::pedBoostTone } },
        { "DIST",   ParamIDs::pedDistOn,   0xffff9a55, { ParamIDs::pedDistDrive, ParamIDs::pedDistTone, ParamIDs::pedDistLevel } },
        { "CHORUS", ParamIDs::pedChorusOn, 0xffe0a0ff, { ParamIDs::pedChorusRate, ParamIDs::pedChorusDepth, ParamIDs::pedChorusMix } },
        { "DELAY",  ParamIDs::pedDelayOn,  0xffffd66a, { ParamIDs::pedDelayTime, ParamIDs::pedDelayFeedback, ParamIDs::pedDelayMix } },
        { "REVERB", ParamIDs::pedReverbOn, 0xffff6eb5, { ParamIDs::reverbMix, ParamIDs::reverbSize, ParamIDs::reverbDamping } },
    };

    // The children of one pedal, picked out of the overlay's stacking order
    // (title, then per pedal: name, footswitch, label/knob pairs, then the close button).
    struct PedalChildren
    {
        juce::Label* name = nullptr;
        juce::ToggleButton* footswitch = nullptr;
        std::vector<juce::Label*> knobLabels;
        std::vector<juce::Slider*> knobs;
    };

    std::vector<PedalChildren> pedalChildren (PedalsModal& overlay)
    {
        std::vector<PedalChildren> result;
        int next = 1;

        for (const auto& pedalCase : pedalCases)
        {
            PedalChildren pedal;
            pedal.name = childAt<juce::Label> (overlay, next++);
            pedal.footswitch = childAt<juce::ToggleButton> (overlay, next++);

            for (size_t k = 0; k < pedalCase.knobParameters.size(); ++k)
            {
                pedal.knobLabels.push_back (childAt<juce::Label> (overlay, next++));
                pedal.knobs.push_back (childAt<juce::Slider> (overlay, next++));
            }

            const bool complete = pedal.name != nullptr && pedal.footswitch != nullptr
                                  && std::find (pedal.knobLabels.begin(), pedal.knobLabels.end(), nullptr) == pedal.knobLabels.end()
                                  && std::find (pedal.knobs.begin(), pedal.knobs.end(), nullptr) == pedal.knobs.end();
            EXPECT_TRUE (complete) << "unexpected child order at pedal " << pedalCase.name;
            if (! complete)
                return {};

            result.push_back (pedal);
        }
        return result;
    }

    juce::TextButton& closeButtonOf (PedalsModal& overlay)
    {
        auto buttons = childrenOf<juce::TextButton> (overlay);
        EXPECT_EQ (buttons.size(), 1u);
        return *buttons.front();
    }

    struct PedalsModalTest : public ::testing::Test
    {
        VirtualAmplifierProcessor processor;
        int closeCalls = 0;
        std::unique_ptr<PedalsModal> overlay = std::make_unique<PedalsModal> (processor, nullptr, [this] { ++closeCalls; });

        void SetUp() override
        {
            // As the editor shows it: visible, over its whole area.
            overlay->setVisible (true);
            overlay->setBounds (0, 0, 1280, 480);
        }
    };
}

TEST_F (PedalsModalTest, DefaultSizeLayout)
{
    const auto children = pedalChildren (*overlay);
    ASSERT_EQ (children.size(), pedalCases.size());

    // Title, 6 names and footswitches, 16 knobs with labels, close: unused knob slots are not children.
    EXPECT_EQ (overlay->getNumChildComponents(), 1 + 6 * 2 + 16 * 2 + 1);
    auto* title = childAt<juce::Label> (*overlay, 0);
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "PEDALBOARD");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (26, 26, 1228, 30));
    EXPECT_EQ (closeButtonOf (*overlay).getBounds(), juce::Rectangle<int> (575, 419, 130, 32));
    EXPECT_EQ (closeButtonOf (*overlay).getButtonText(), "CLOSE");

    for (int i = 0; i < (int) pedalCases.size(); ++i)
    {
        SCOPED_TRACE (pedalCases[(size_t) i].name);
        const auto& pedal = children[(size_t) i];
        const int x = 27 + 206 * i;
        const int knobCount = (int) pedalCases[(size_t) i].knobParameters.size();
        const int knobRowX = x + 98 - 20 * knobCount; // centred on the pedal: 80 or 120 wide

        EXPECT_EQ (overlay->getPedalBounds (i), juce::Rectangle<int> (x, 66, 196, 342));
        EXPECT_EQ (overlay->getLedArea (i), juce::Rectangle<int> (x + 93, 186, 11, 11));
        EXPECT_EQ (pedal.name->getText(), pedalCases[(size_t) i].name);
        EXPECT_EQ (pedal.name->getBounds(), juce::Rectangle<int> (x + 11, 79, 174, 18));
        ASSERT_NE (pedal.footswitch, nullptr);
        EXPECT_EQ (pedal.footswitch->getBounds(), juce::Rectangle<int> (x + 77, 280, 42, 42));
        ASSERT_EQ ((int) pedal.knobs.size(), knobCount);
        ASSERT_EQ ((int) pedal.knobLabels.size(), knobCount);

        for (int k = 0; k < knobCount; ++k)
        {
            EXPECT_EQ (pedal.knobLabels[(size_t) k]->getBounds(), juce::Rectangle<int> (knobRowX + 40 * k, 119, 40, 11));
            EXPECT_EQ (pedal.knobs[(size_t) k]->getBounds(), juce::Rectangle<int> (knobRowX + 40 * k, 132, 40, 40));
        }

        // Where a third knob would sit on a two-knob pedal, clicks reach only the overlay.
        if (knobCount == 2)
        {
            EXPECT_EQ (overlay->getComponentAt (knobRowX + 100, 152), overlay.get());
        }
    }
}

TEST_F (PedalsModalTest, KnobLabelsAndBindings)
{
    const std::vector<std::vector<juce::String>> labels { { "AMT", "SUST" }, { "DRIVE", "TONE" },
        { "DRIVE", "TONE", "LVL" }, { "RATE", "DEPTH", "MIX" }, { "TIME", "FDBK", "MIX" }, { "MIX", "SIZE", "DAMP" } };
    const auto children = pedalChildren (*overlay);
    ASSERT_EQ (children.size(), pedalCases.size());

    for (size_t i = 0; i < pedalCases.size(); ++i)
    {
        for (size_t k = 0; k < pedalCases[i].knobParameters.size(); ++k)
        {
            SCOPED_TRACE (pedalCases[i].knobParameters[k]);
            EXPECT_EQ (children[i].knobLabels[k]->getText(), labels[i][k]);

            // Moving the knob moves its parameter and nothing else's.
            const float before = getParam (processor, pedalCases[i].knobParameters[k]);
            children[i].knobs[k]->setValue (before < 5.0f ? 8.0 : 2.0, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (getParam (processor, pedalCases[i].knobParameters[k]), before < 5.0f ? 8.0f : 2.0f);
        }
    }
}

// Every pedal knob runs 0 to 10, so the middle is 5 whatever the default (chorus rate: 3).
TEST_F (PedalsModalTest, DoubleClickAndAltClickReturnKnobsToTheMiddle)
{
    const auto children = pedalChildren (*overlay);
    ASSERT_EQ (children.size(), pedalCases.size());

    for (auto gesture : { &doubleClick, &altClick })
    {
        for (size_t i = 0; i < pedalCases.size(); ++i)
        {
            for (size_t k = 0; k < pedalCases[i].knobParameters.size(); ++k)
            {
                const auto* id = pedalCases[i].knobParameters[k];
                SCOPED_TRACE (juce::String (id) + (gesture == &doubleClick ? " double-click" : " alt-click"));
                setParam (processor, id, 9.0f);
                gesture (*children[i].knobs[k]);
                EXPECT_FLOAT_EQ (getParam (processor, id), 5.0f);
            }
        }
    }
}

// Clicking a footswitch turns its pedal on: parameter, LED glow and a cap pressed 1.2 px lower.
TEST_F (PedalsModalTest, FootswitchClickTogglesPedalAndItsDrawing)
{
    const auto children = pedalChildren (*overlay);
    ASSERT_EQ (children.size(), pedalCases.size());

    // Top edge of the footswitch cap in the centre column, in pixels below the switch's top,
    // from the cap's coverage of the rows above and below the edge.
    auto capTop = [] (const juce::Image& image, juce::Rectangle<int> sw, float ringLevel, float capLevel)
    {
        const int column = sw.getCentreX();
        float uncoveredRows = 0.0f;
        for (int y = sw.getY() - 2; y <= sw.getY() + 3; ++y)
        {
            const float coverage = (brightness (image.getPixelAt (column, y)) - ringLevel) / (capLevel - ringLevel);
            uncoveredRows += 1.0f - juce::jlimit (0.0f, 1.0f, coverage);
        }
        return uncoveredRows - 2.0f;
    };

    for (size_t i = 0; i < pedalCases.size(); ++i)
    {
        const auto& pedal = pedalCases[i];
        SCOPED_TRACE (pedal.name);
        const auto accent = juce::Colour (pedal.accent);
        const auto led = overlay->getLedArea ((int) i);
        const auto sw = children[i].footswitch->getBounds();
        setParam (processor, pedal.onParameter, 0.0f);

        const auto offImage = paintOverBackdrop (*overlay);
        const float ringLevel = brightness (offImage.getPixelAt (sw.getCentreX(), sw.getY() - 2));
        const float capLevel = brightness (offImage.getPixelAt (sw.getCentreX(), sw.getY() + 4));

        click (*children[i].footswitch);
        EXPECT_EQ (getParam (processor, pedal.onParameter), 1.0f);
        const auto onImage = paintOverBackdrop (*overlay);

        // Lower middle of the lens (clear of the highlight), and a point in the glow above the bezel.
        const auto lens = led.getPosition() + juce::Point<int> (5, 8);
        const auto glow = juce::Point<int> (led.getCentreX(), led.getY() - 5);
        EXPECT_LT (distance (offImage.getPixelAt (lens.x, lens.y), accent.darker (0.88f)), 6.0f);
        EXPECT_LT (distance (onImage.getPixelAt (lens.x, lens.y), accent), 30.0f);
        // The outer glow mixes a quarter of the accent into the paint around the bezel.
        EXPECT_LT (distance (onImage.getPixelAt (glow.x, glow.y), accent),
                   0.8f * distance (offImage.getPixelAt (glow.x, glow.y), accent));

        EXPECT_NEAR (capTop (offImage, sw, ringLevel, capLevel), 0.0f, 0.2f);
        EXPECT_NEAR (capTop (onImage, sw, ringLevel, capLevel), 1.2f, 0.2f);

        click (*children[i].footswitch);
        EXPECT_EQ (getParam (processor, pedal.onParameter), 0.0f);
        const auto offAgain = paintOverBackdrop (*overlay);
        EXPECT_EQ (offAgain.getPixelAt (lens.x, lens.y), offImage.getPixelAt (lens.x, lens.y));
        EXPECT_NEAR (capTop (offAgain, sw, ringLevel, capLevel), 0.0f, 0.2f);
    }
}

TEST_F (PedalsModalTest, FootswitchFollowsParameterChangedElsewhere)
{
    const auto children = pedalChildren (*overlay);
    ASSERT_EQ (children.size(), pedalCases.size());

    setParam (processor, ParamIDs::pedDelayOn, 1.0f);
    EXPECT_TRUE (children[4].footswitch->getToggleState());
    EXPECT_FALSE (children[3].footswitch->getToggleState());
}

// Sizes down to nothing: no negative rectangle anywhere, and pedals with no width are not drawn.
TEST_F (PedalsModalTest, SmallSizesKeepRectanglesNonNegative)
{
    // (width - 52 - 50) / 6, and never below 0.
    struct SizeCase { int width, height, pedalWidth; };
    const SizeCase cases[] { { 640, 155, 89 }, { 640, 480, 89 }, { 300, 60, 33 }, { 107, 480, 0 },
                             { 52, 480, 0 }, { 20, 20, 0 }, { 0, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        overlay->setSize (c.width, c.height);

        for (auto* child : overlay->getChildren())
            EXPECT_TRUE (isNonNegative (child->getBounds())) << child->getBounds().toString();

        for (int i = 0; i < PedalsModal::numPedals; ++i)
        {
            EXPECT_TRUE (isNonNegative (overlay->getPedalBounds (i)));
            EXPECT_EQ (overlay->getPedalBounds (i).getWidth(), c.pedalWidth);
        }

        const auto image = paintOverBackdrop (*overlay);

        // Inside the footswitch areas only a painted cap is bright; pedals with no width paint none.
        if (c.height == 480)
        {
            float brightest = 0.0f;
            for (const auto& pedal : pedalChildren (*overlay))
            {
                const auto area = pedal.footswitch->getBounds().getIntersection (image.getBounds());
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        brightest = std::max (brightest, brightness (image.getPixelAt (x, y)));
            }
            EXPECT_EQ (brightest > 120.0f, c.pedalWidth > 0) << brightest;
        }
    }
}

TEST_F (PedalsModalTest, CloseButtonCallsOnClose)
{
    click (closeButtonOf (*overlay));
    EXPECT_EQ (closeCalls, 1);
}

// The editor destroys the overlay from inside the close button's click; run under the address
// sanitizer this shows any use of the destroyed overlay or its callback.
TEST (PedalsModalLifetime, RepeatedOpenClickAndCloseFromItsOwnButton)
{
    VirtualAmplifierProcessor processor;
    juce::LookAndFeel_V4 knobLook;
    std::unique_ptr<PedalsModal> overlay;
    int closes = 0;

    for (int round = 0; round < 20; ++round)
    {
        overlay = std::make_unique<PedalsModal> (processor, &knobLook, [&]
        {
            // Like an editor that re-lays itself out after destroying the overlay: the
            // callback keeps using its captures once the overlay is gone.
            overlay.reset();
            ++closes;
        });
        overlay->setBounds (0, 0, round % 2 == 0 ? 1280 : 640, round % 2 == 0 ? 480 : 155);

        auto children = pedalChildren (*overlay);
        ASSERT_EQ (children.size(), 6u);
        click (*children[(size_t) round % 6].footswitch);
        children[2].knobs[1]->setValue (round % 11, juce::sendNotificationSync);
        paintOverBackdrop (*overlay);

        click (closeButtonOf (*overlay));
        ASSERT_EQ (overlay, nullptr);
        EXPECT_EQ (closes, round + 1);
    }

    // Rounds 0, 6, 12, 18 clicked COMP and 1, 7, 13, 19 BOOST (back off); 2, 8, 14 clicked DIST.
    EXPECT_EQ (getParam (processor, ParamIDs::pedCompOn), 0.0f);
    EXPECT_EQ (getParam (processor, ParamIDs::pedBoostOn), 0.0f);
    EXPECT_EQ (getParam (processor, ParamIDs::pedDistOn), 1.0f);
    EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::pedDistTone), 8.0f); // set in round 19
}
