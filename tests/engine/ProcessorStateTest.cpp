/*
 * Checks the saved state block byte by byte, then what loading one does to the parameters. Blocks
 * come from a processor's own getStateInformation, from hand-built XML or from raw bytes, and are
 * given to setStateInformation on another processor whose parameters are then read back. A block
 * that cannot be used must leave all checked values as they were. The last test adds the order of
 * calls: the first preparation after loading overrides the restored reverb settings.
 */
#include "ProcessorFixture.h"

using namespace testing_support;

namespace
{
juce::MemoryBlock stateOf (VirtualAmplifierProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The block must hold at least offset + 4 bytes, as nothing here checks it.
juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

// The layout is four magic bytes, a little-endian 32-bit text length, the XML as UTF-8 and one
// zero byte. The length leaves out both the 8-byte header and the final zero.
TEST (State, FreshStateHasTheExactLayoutAndEveryDefault)
{
    VirtualAmplifierProcessor p;
    const auto block = stateOf (p);
    // An assertion rather than an expectation, since the reads below would run past the end of a
    // shorter block.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (readLE32 (block, 0), 0x21324356u);

    const auto length = readLE32 (block, 4);
    ASSERT_EQ (block.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[8 + length], 0);

    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (block.getData()) + 8), length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Parameters"));
    // The child count together with the lookup of each id below shows that no parameter is missing
    // and nothing else was added.
    EXPECT_EQ (xml->getNumChildElements(), ParameterTable::numParameters);

    for (const auto& spec : ParameterTable::specs())
    {
        auto* child = xml->getChildByAttribute ("id", spec.id);
        ASSERT_NE (child, nullptr) << spec.id;
        // Values are stored in the parameter's own units, not normalised to 0..1.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), spec.defaultValue, 1.0e-6) << spec.id;
    }
}

TEST (State, RoundTripRestoresEveryParameter)
{
    VirtualAmplifierProcessor a;
    setParam (a, ParamIDs::drive, 3.5f);
    setParam (a, ParamIDs::clean, 1.0f);
    setParam (a, ParamIDs::cabinet, 10.0f);
    setParam (a, ParamIDs::eqBands[9], -7.25f);
    setParam (a, ParamIDs::pedDelayOn, 1.0f);
    const auto block = stateOf (a);

    VirtualAmplifierProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    // Goes through the whole table, so parameters left at their defaults are compared too.
    for (const auto& spec : ParameterTable::specs())
        EXPECT_FLOAT_EQ (getParam (b, spec.id), getParam (a, spec.id)) << spec.id;

    // "Custom IR" comes back as a selection only: the built-in chain keeps playing.
    EXPECT_EQ (b.getCabinetIndex(), 10);
    EXPECT_FALSE (b.isCustomIrLoaded());
}

TEST (State, BadBlocksChangeNothing)
{
    VirtualAmplifierProcessor reference;
    const auto good = stateOf (reference);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // The first four bytes are the magic and the next four the length, lowest byte first: 5, 0, 0,
    // 0 means five bytes of text.
    auto withBytes = [] (std::initializer_list<unsigned char> bytes)
    {
        return juce::MemoryBlock (std::data (bytes), bytes.size());
    };
    auto otherRoot = []
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("NotParameters"), block);
        return block;
    };

    // Each case fails at a different point: a header with no text, a wrong magic, a length of 0 or
    // -1, text that is not XML, a length larger than the data that follows, or sound XML under
    // another root tag.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (goodBytes, 8) },
        { "other magic", withBytes ({ 0x11, 0x43, 0x32, 0x21, 5, 0, 0, 0, '<', 'a', '/', '>', 0 }) },
        { "zero length", withBytes ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, '<', 'a', '/', '>', 0 }) },
        { "negative length", withBytes ({ 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0xff, '<', 'a', '/', '>', 0 }) },
        { "not xml", withBytes ({ 0x56, 0x43, 0x32, 0x21, 4, 0, 0, 0, 'n', 'o', 'p', 'e', 0 }) },
        { "truncated", juce::MemoryBlock (goodBytes, good.getSize() / 2) },
        { "other root", otherRoot() },
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        VirtualAmplifierProcessor p;
        // Drive starts at 10 by default, so a value of 2 reveals a reset to defaults as well as an
        // overwrite.
        setParam (p, ParamIDs::drive, 2.0f);
        setParam (p, ParamIDs::eqBands[0], 5.0f);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 2.0f);
        EXPECT_FLOAT_EQ (getParam (p, ParamIDs::eqBands[0]), 5.0f);
    }

    VirtualAmplifierProcessor p;
    // The size claims 100 bytes, so the pointer itself has to be checked before anything is read.
    p.setStateInformation (nullptr, 100);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 10.0f);
}

TEST (State, ValuesOutOfRangeAreClampedAndNonNumbersKeepTheCurrentValue)
{
    VirtualAmplifierProcessor p;
    // Gives bass a known current value, which the "nan" entry below must leave alone.
    setParam (p, ParamIDs::bass, 2.0f);

    juce::XmlElement xml ("Parameters");
    // Builds the same shape that a saved state has: one child for each parameter, with its id and
    // its value as text.
    auto add = [&xml] (const char* id, const juce::String& value)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    };
    add (ParamIDs::drive, "250");
    add (ParamIDs::bass, "nan");
    add (ParamIDs::master, "-inf");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);

    p.setStateInformation (block.getData(), (int) block.getSize());
    // 250 ends at 10, the top of the range. For "-inf" the only demand is that the parameter stays
    // finite.
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::drive), 10.0f);
    EXPECT_FLOAT_EQ (getParam (p, ParamIDs::bass), 2.0f);
    EXPECT_TRUE (std::isfinite (getParam (p, ParamIDs::master)));
}

TEST (State, FirstPreparationSwitchesTheReverbOffEvenAfterARestoredState)
{
    VirtualAmplifierProcessor source;
    setParam (source, ParamIDs::pedReverbOn, 1.0f);
    setParam (source, ParamIDs::reverbMix, 8.0f);
    setParam (source, ParamIDs::reverbSize, 6.0f);
    setParam (source, ParamIDs::reverbDamping, 4.0f);
    const auto block = stateOf (source);

    VirtualAmplifierProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    // Confirms that the restored value arrived, so the zeros below are the work of prepare and not
    // of a failed load.
    ASSERT_FLOAT_EQ (getParam (p, ParamIDs::reverbMix), 8.0f);
    prepare (p, 48000.0, 512);
    EXPECT_EQ (getParam (p, ParamIDs::pedReverbOn), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::reverbMix), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::reverbSize), 0.0f);
    EXPECT_EQ (getParam (p, ParamIDs::reverbDamping), 0.0f);

    // Only the first preparation does this.
    setParam (p, ParamIDs::pedReverbOn, 1.0f);
    setParam (p, ParamIDs::reverbMix, 8.0f);
    // Releasing and preparing again at another rate and block size must not count as a first
    // preparation, or a host changing its audio settings would wipe the user's reverb.
    p.releaseResources();
    prepare (p, 44100.0, 256);
    EXPECT_EQ (getParam (p, ParamIDs::pedReverbOn), 1.0f);
    EXPECT_EQ (getParam (p, ParamIDs::reverbMix), 8.0f);
}
