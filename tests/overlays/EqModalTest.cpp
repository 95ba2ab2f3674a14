/*
 * Drives the equaliser overlay as a user would, through its child components, and reads the
 * results back from the processor's parameters. The children are found by stacking position, so
 * adding or reordering them in the overlay breaks the lookup before any test body runs. Most tests
 * share a fixture that lays the overlay out at 1280 x 480 and counts close calls. The last one
 * builds its own overlays and destroys each from inside its close callback, while one processor
 * lives on through all rounds.
 */
#include "EqModal.h"

#include "GestureCounter.h"
#include "OverlayTestSupport.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace overlay_support;
using testing_support::getParam;
using testing_support::setParam;

namespace
{
    // Stacking order: title, subtitle, ten label/slider pairs, "FLAT", "FECHAR".
    struct EqChildren
    {
        // These pointers do not own the components, so they must not be used once the overlay is
        // destroyed.
        juce::Label* title = nullptr;
        juce::Label* subtitle = nullptr;
        std::vector<juce::Label*> labels;
        std::vector<juce::Slider*> sliders;
        juce::TextButton* flat = nullptr;
        juce::TextButton* close = nullptr;
    };

    // With ten bands the last pair sits at 20 and 21, which puts the buttons at 22 and 23 and
    // makes 24 children in all.
    EqChildren eqChildren (EqModal& overlay)
    {
        EqChildren c;
        c.title = childAt<juce::Label> (overlay, 0);
        c.subtitle = childAt<juce::Label> (overlay, 1);
        for (int i = 0; i < EqModal::numBands; ++i)
        {
            c.labels.push_back (childAt<juce::Label> (overlay, 2 + 2 * i));
            c.sliders.push_back (childAt<juce::Slider> (overlay, 3 + 2 * i));
        }
        c.flat = childAt<juce::TextButton> (overlay, 22);
        c.close = childAt<juce::TextButton> (overlay, 23);

        // The fatal ASSERT macros need a function that returns void, so failures are only recorded
        // here. Callers must check before they use the pointers.
        EXPECT_EQ (overlay.getNumChildComponents(), 24);
        EXPECT_TRUE (c.title && c.subtitle && c.flat && c.close);
        for (int i = 0; i < EqModal::numBands; ++i)
            EXPECT_TRUE (c.labels[(size_t) i] && c.sliders[(size_t) i]) << "band " << i;
        return c;
    }

    struct EqModalTest : public ::testing::Test
    {
        VirtualAmplifierProcessor processor;
        int closeCalls = 0;
        // Declared after the processor and the counter, so it is destroyed before them. The
        // overlay works on the first and its callback writes to the second.
        std::unique_ptr<EqModal> overlay = std::make_unique<EqModal> (processor, nullptr, [this] { ++closeCalls; });
        EqChildren children;

        void SetUp() override
        {
            overlay->setBounds (0, 0, 1280, 480);
            children = eqChildren (*overlay);
            // Turns the failures recorded by eqChildren into a stop, so no test body runs with a
            // null child.
            ASSERT_FALSE (::testing::Test::HasFailure());
        }
    };
}

TEST_F (EqModalTest, DefaultSizeLayout)
{
    EXPECT_EQ (children.title->getBounds(), juce::Rectangle<int> (28, 28, 1224, 30));
    EXPECT_EQ (children.subtitle->getBounds(), juce::Rectangle<int> (28, 58, 1224, 18));
    EXPECT_EQ (children.flat->getBounds(), juce::Rectangle<int> (28, 418, 100, 32));
    EXPECT_EQ (children.close->getBounds(), juce::Rectangle<int> (1142, 418, 110, 32));

    for (int i = 0; i < EqModal::numBands; ++i)
    {
        SCOPED_TRACE (i);
        // Columns are 115 wide with gaps of 8, hence the step of 123; ten of them take 1222 of the
        // 1224 pixels between the margins. The slider is centred in its column: (115 - 59) / 2 =
        // 28.
        const int columnX = 28 + 123 * i;
        EXPECT_EQ (children.labels[(size_t) i]->getBounds(), juce::Rectangle<int> (columnX, 390, 115, 16));
        EXPECT_EQ (children.sliders[(size_t) i]->getBounds(), juce::Rectangle<int> (columnX + 28, 84, 59, 302));
    }
}

TEST_F (EqModalTest, Texts)
{
    const char* expected[] { "31", "63", "125", "250", "500", "1.0k", "2.0k", "4.0k", "8.0k", "16k" };

    for (int i = 0; i < EqModal::numBands; ++i)
        EXPECT_EQ (children.labels[(size_t) i]->getText(), expected[i]) << "band " << i;

    EXPECT_EQ (children.title->getText(), "CABINET EQ");
    EXPECT_EQ (children.subtitle->getText(), juce::String (juce::CharPointer_UTF8 ("10-BAND  \xc2\xb7  POST CABINET")));
    // The dot is two bytes in UTF-8 but one character: 7 + 2 + 1 + 2 + 12 = 24. Read byte by byte,
    // the text would have 25.
    EXPECT_EQ (children.subtitle->getText().length(), 24);
    EXPECT_EQ (children.flat->getButtonText(), "FLAT");
    EXPECT_EQ (children.close->getButtonText(), "FECHAR");
}

TEST_F (EqModalTest, SlidersAreBoundToTheirBands)
{
    for (int i = 0; i < EqModal::numBands; ++i)
    {
        SCOPED_TRACE (i);
        // Each band gets its own value, from -3 for the first to -7.5 for the last, so a slider
        // bound to the wrong band is caught. The synchronous notification sets the parameter
        // before the next line reads it.
        children.sliders[(size_t) i]->setValue (-3.0 - i * 0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::eqBands[(size_t) i]), -3.0f - (float) i * 0.5f);
    }
}

TEST_F (EqModalTest, FlatSetsEveryBandToZero)
{
    // Both ends of the range and a mixture. The mixture has one band already at zero, which must
    // still get its gesture, and one just beside it at -0.01.
    const std::vector<std::array<float, 10>> startingGains {
        { 12, 12, 12, 12, 12, 12, 12, 12, 12, 12 },
        { -12, -12, -12, -12, -12, -12, -12, -12, -12, -12 },
        { -12, 7.5f, 0, 3.25f, -0.01f, 12, -6, 0.5f, 11.99f, -9 },
    };

    for (const auto& gains : startingGains)
    {
        for (int i = 0; i < EqModal::numBands; ++i)
            setParam (processor, ParamIDs::eqBands[(size_t) i], gains[(size_t) i]);

        // Made after the gains are set, so that only the changes caused by the click are counted.
        GestureCounter gestures (processor);
        click (*children.flat);

        // Hosts record the reset as automation: one gesture per band, around its change.
        for (int i = 0; i < EqModal::numBands; ++i)
        {
            EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::eqBands[(size_t) i]), 0.0f) << "band " << i;
            EXPECT_DOUBLE_EQ (children.sliders[(size_t) i]->getValue(), 0.0) << "band " << i;
            const auto& parameter = *processor.parameterState.getParameter (ParamIDs::eqBands[(size_t) i]);
            EXPECT_EQ (gestures.begins (parameter), 1) << "band " << i;
            EXPECT_EQ (gestures.ends (parameter), 1) << "band " << i;
        }
        EXPECT_EQ (gestures.totalBegins(), EqModal::numBands);
        EXPECT_EQ (gestures.changesOutsideGestures, 0);
    }
    EXPECT_EQ (closeCalls, 0);
}

TEST_F (EqModalTest, DoubleClickAndAltClickReturnBandsToZero)
{
    for (auto gesture : { &doubleClick, &altClick })
    {
        for (int i = 0; i < EqModal::numBands; ++i)
        {
            SCOPED_TRACE (juce::String (i) + (gesture == &doubleClick ? " double-click" : " alt-click"));
            setParam (processor, ParamIDs::eqBands[(size_t) i], i % 2 == 0 ? 9.0f : -7.0f);
            gesture (*children.sliders[(size_t) i]);
            EXPECT_FLOAT_EQ (getParam (processor, ParamIDs::eqBands[(size_t) i]), 0.0f);
        }
    }
}

TEST_F (EqModalTest, CloseButtonCallsOnClose)
{
    click (*children.close);
    EXPECT_EQ (closeCalls, 1);
}

TEST_F (EqModalTest, SmallSizesKeepRectanglesNonNegative)
{
    // A width of 56 is just the two margins of 28, leaving nothing between them; the sizes below
    // it would go negative without a limit.
    const juce::Point<int> sizes[] { { 640, 155 }, { 300, 120 }, { 129, 100 }, { 56, 56 }, { 20, 10 }, { 0, 0 } };

    for (auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        overlay->setSize (size.x, size.y);

        for (auto* child : overlay->getChildren())
            EXPECT_TRUE (isNonNegative (child->getBounds())) << child->getBounds().toString();

        paintOverBackdrop (*overlay);
    }

    // At 640 x 155 the buttons keep their sizes and the bands are left no height at all.
    overlay->setSize (640, 155);
    EXPECT_EQ (children.flat->getBounds(), juce::Rectangle<int> (28, 93, 100, 32));
    EXPECT_EQ (children.close->getBounds(), juce::Rectangle<int> (502, 93, 110, 32));
    // Columns are (640 - 56 - 72) / 10 = 51 wide, so a 27-pixel slider is inset by 12. At full
    // size a slider ends 32 above the buttons; here that would be 93 - 32 = 61, above its top at
    // 84, so the height must stop at 0.
    EXPECT_EQ (children.sliders[0]->getBounds(), juce::Rectangle<int> (28 + 12, 84, 27, 0));
}

TEST (EqModalLifetime, RepeatedOpenClickAndCloseFromItsOwnButton)
{
    VirtualAmplifierProcessor processor;
    juce::LookAndFeel_V4 buttonLook;
    // Declared after the processor and the look-and-feel, so that an overlay left by a failed
    // round is destroyed before both.
    std::unique_ptr<EqModal> overlay;
    int closes = 0;

    for (int round = 0; round < 20; ++round)
    {
        overlay = std::make_unique<EqModal> (processor, &buttonLook, [&]
        {
            // Like an editor that re-lays itself out after destroying the overlay: the
            // callback keeps using its captures once the overlay is gone.
            overlay.reset();
            ++closes;
        });
        overlay->setBounds (0, 0, round % 2 == 0 ? 1280 : 640, round % 2 == 0 ? 480 : 155);

        auto children = eqChildren (*overlay);
        ASSERT_NE (children.close, nullptr);
        // One band is raised through its parameter and the next lowered through its slider; in
        // round 19 these are bands 9 and 0. FLAT must clear both, since the processor carries its
        // values into the next round.
        setParam (processor, ParamIDs::eqBands[(size_t) round % 10], 6.0f);
        children.sliders[(size_t) (round + 1) % 10]->setValue (-4.0, juce::sendNotificationSync);
        paintOverBackdrop (*overlay);
        click (*children.flat);

        click (*children.close);
        // The click has destroyed the overlay, so from here on the pointers in children dangle.
        ASSERT_EQ (overlay, nullptr);
        EXPECT_EQ (closes, round + 1);
    }

    for (const auto* id : ParamIDs::eqBands)
        EXPECT_FLOAT_EQ (getParam (processor, id), 0.0f) << id;
}
