// What hosts and users meet at the processor's edges: mono inputs, bypass and latency, restored
// switches, impulse responses refused or remembered.
#include "ProcessorFixture.h"

#include "sag/InputSag.h"

#include <vector>

using namespace testing_support;

namespace
{
juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
{
    // FileOutputStream appends to an existing file, so old contents would stay in front of the new
    // header.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream. Its destruction at the end of the function completes the header
    // and closes the file, so callers can read it straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) samples.getNumChannels(), 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

// The fixed seed gives the same samples on every run. The envelope falls from 1 to e^-6, about
// 0.0025, whatever the length, so a 2400-sample response is as fully decayed as a 4800-sample one.
juce::AudioBuffer<float> decayingNoise (int length, float amplitude)
{
    juce::AudioBuffer<float> b (1, length);
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
        b.setSample (0, i, amplitude * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.0f * (float) i / (float) length));
    return b;
}

// Returns -1 when no sample exceeds the threshold, which cannot be mistaken for a position.
int firstAbove (const juce::AudioBuffer<float>& b, int channel, float threshold)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

// The position must lie below the length. The clear is needed because a new AudioBuffer does not
// zero its samples.
juce::AudioBuffer<float> impulseAt (int position, int length, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, position, 0.5f);
    return b;
}
} // namespace

TEST (HostFacing, MonoInputIsHeardOnBothSides)
{
    VirtualAmplifierProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // The layout has to be in place before prepare, and the rest means nothing if the processor
    // refuses it.
    ASSERT_TRUE (p.setBusesLayout (layout));
    prepare (p, 48000.0, 256);

    auto buffer = sine (2, 48000, 48000.0, 220.0, 0.2f);
    juce::Random random (3);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (1, i, random.nextFloat()); // whatever the host left in the output channel
    processInBlocks (p, buffer, 256);

    // Only the second half second is measured, after the start-up has passed. The sides must match
    // exactly, so a trace of the noise in channel 1 would fail; the level check keeps two silent
    // channels from passing as equal.
    const float left = rms (buffer, 0, 24000, 24000), right = rms (buffer, 1, 24000, 24000);
    EXPECT_GT (left, 0.001f);
    EXPECT_EQ (left, right);
}

TEST (HostFacing, PowerOffAndBypassAreAsLateAsTheReportedLatency)
{
    struct Case { const char* name; bool standalone; bool hostBypass; };
    const Case cases[] { { "power off", false, false }, { "host bypass", false, true }, { "standalone power off", true, false } };

    for (const auto& c : cases)
    {
        // The AudioProcessor constructor picks this type up, so it is set just before the
        // processor is made and put back just after, or processors made later in the run could
        // inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                   : juce::AudioProcessor::wrapperType_VST3);
        VirtualAmplifierProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        prepare (p, 48000.0, 128);
        const int latency = p.getLatencySamples();
        EXPECT_EQ (latency, c.standalone ? 0 : 60) << c.name;

        // With host bypass the power stays on, so the delay measured there comes from
        // processBlockBypassed and not from the power switch.
        setParam (p, ParamIDs::power, c.hostBypass ? 1.0f : 0.0f);
        // 4096 is 32 whole blocks of 128, so the loop needs no short last block. The impulse at
        // 1000 lies in the block from 896 to 1023; 60 samples later it falls at 1060, in the next
        // one, so the delay has to carry over a block border.
        auto buffer = impulseAt (1000, 4096);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 128)
        {
            // The block refers to the buffer's own samples, so the output lands in the buffer in
            // place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 128);
            if (c.hostBypass)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            // The position shows the delay, and the exact 0.5 shows that the signal passes without
            // any gain or smoothing.
            EXPECT_EQ (firstAbove (buffer, ch, 0.1f), 1000 + latency) << c.name;
            EXPECT_EQ (buffer.getSample (ch, 1000 + latency), 0.5f) << c.name;
        }
    }
}

TEST (HostFacing, RestoredSwitchesReadExactlyZeroOrOne)
{
    VirtualAmplifierProcessor saved;
    setParam (saved, ParamIDs::pedCompOn, 1.0f);
    setParam (saved, ParamIDs::clean, 0.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    // A validator sets raw values of the same meaning before restoring the state.
    VirtualAmplifierProcessor restored;
    auto* on = restored.parameterState.getParameter (ParamIDs::pedCompOn);
    auto* off = restored.parameterState.getParameter (ParamIDs::clean);
    on->setValueNotifyingHost (0.737f);
    off->setValueNotifyingHost (0.3f);
    restored.setStateInformation (state.getData(), (int) state.getSize());

    // The comparison is exact on purpose. 0.737 already means on and 0.3 already means off, so a
    // restore that skipped switches whose meaning had not changed would leave those raw values
    // behind.
    EXPECT_EQ (on->getValue(), 1.0f);
    EXPECT_EQ (off->getValue(), 0.0f);
}

TEST (HostFacing, ARefusedImpulseResponseChangesNothingAndSaysWhy)
{
    juce::TemporaryFile silentFile (".wav"), goodFile (".wav"), textFile (".wav");
    juce::AudioBuffer<float> silence (1, 4800);
    silence.clear();
    writeWav (silentFile.getFile(), silence, 48000.0);
    writeWav (goodFile.getFile(), decayingNoise (4800, 0.5f), 48000.0);
    textFile.getFile().replaceWithText ("not audio");

    VirtualAmplifierProcessor p;
    prepare (p, 48000.0, 256);
    // A choice other than the starting one, so that a refusal which reset the cabinet would be
    // noticed.
    p.setCabinetIndex (3);

    // Each reason is a fragment of the expected message, so the wording around it may change
    // without breaking the test.
    struct Refusal { juce::File file; const char* reason; };
    const Refusal refusals[] { { silentFile.getFile(), "silent" }, { textFile.getFile(), "decoded" },
                               { juce::File ("/nonexistent/ir.wav"), "does not exist" } };
    for (const auto& r : refusals)
    {
        const auto result = p.loadCustomImpulseResponse (r.file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (r.reason)) << result.getErrorMessage();
        EXPECT_EQ (p.getCabinetIndex(), 3);
        EXPECT_FALSE (p.isCustomIrLoaded());
        EXPECT_TRUE (p.getCustomImpulseResponsePath().isEmpty());
    }

    // The same processor that refused three files must still take a good one.
    ASSERT_TRUE (p.loadCustomImpulseResponse (goodFile.getFile()).wasOk());
    EXPECT_EQ (p.getCabinetIndex(), ParameterTable::customIrCabinetIndex);

    // A later refusal keeps the response that plays, and its name.
    EXPECT_TRUE (p.loadCustomImpulseResponse (silentFile.getFile()).failed());
    EXPECT_EQ (p.getCabinetIndex(), ParameterTable::customIrCabinetIndex);
    EXPECT_EQ (p.getCustomImpulseResponsePath(), goodFile.getFile().getFullPathName());
}

TEST (HostFacing, TheLoadedImpulseResponseSurvivesARestart)
{
    juce::TemporaryFile goodFile (".wav");
    writeWav (goodFile.getFile(), decayingNoise (4800, 0.5f), 48000.0);

    // Without a custom response the state has no trace of one.
    VirtualAmplifierProcessor plain;
    juce::MemoryBlock plainState;
    plain.getStateInformation (plainState);
    EXPECT_FALSE (plainState.toString().contains ("customImpulseResponse"));

    // Neither this processor nor the one that restores its state is prepared: the response must be
    // saved and restored before any playback is set up.
    VirtualAmplifierProcessor before;
    ASSERT_TRUE (before.loadCustomImpulseResponse (goodFile.getFile()).wasOk());
    juce::MemoryBlock state;
    before.getStateInformation (state);

    VirtualAmplifierProcessor after;
    after.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (after.isCustomIrLoaded());
    EXPECT_EQ (after.getCabinetIndex(), ParameterTable::customIrCabinetIndex);
    EXPECT_EQ (after.getCustomImpulseResponsePath(), goodFile.getFile().getFullPathName());
    EXPECT_TRUE (after.takeRestoreProblem().isEmpty());

    // The file gone: say so once, and keep the choice and the path, so that saving the rig
    // again (the app at its close, a host's session) loses nothing.
    const auto path = goodFile.getFile().getFullPathName();
    // If the file could not be deleted, the checks below would test an ordinary restore, so the
    // test stops here.
    ASSERT_TRUE (goodFile.getFile().deleteFile());
    VirtualAmplifierProcessor lost;
    lost.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (lost.isCustomIrLoaded());
    EXPECT_EQ (lost.getCabinetIndex(), ParameterTable::customIrCabinetIndex);
    EXPECT_EQ (lost.getCustomImpulseResponsePath(), path);
    const auto problem = lost.takeRestoreProblem();
    EXPECT_TRUE (problem.contains (path)) << problem;
    EXPECT_TRUE (lost.takeRestoreProblem().isEmpty());

    // Preparing comes before the save because it must not drop the remembered path either. The new
    // block then has to equal the first byte for byte.
    prepare (lost, 48000.0, 256);
    juce::MemoryBlock savedAgain;
    lost.getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, state);

    // Another response replaces the lost one, path and all.
    juce::TemporaryFile otherFile (".wav");
    writeWav (otherFile.getFile(), decayingNoise (2400, 0.5f), 48000.0);
    ASSERT_TRUE (lost.loadCustomImpulseResponse (otherFile.getFile()).wasOk());
    EXPECT_EQ (lost.getCustomImpulseResponsePath(), otherFile.getFile().getFullPathName());
}

// The sag follows the gate sample by sample: the same output whatever the block size.
TEST (HostFacing, InputSagDoesNotDependOnTheBlockSize)
{
    const double rate = 48000.0;
    const int length = 8192;
    std::vector<float> gateEnvelope ((size_t) length);
    for (int i = 0; i < length; ++i) // a note's envelope: up fast, then decaying
        gateEnvelope[(size_t) i] = i < 4096 ? 0.6f * (1.0f - std::exp (-(float) i / 200.0f)) : 0.6f * std::exp (-(float) (i - 4096) / 900.0f);

    // Each run starts with a fresh sag and feeds it ones, so the output is the gain itself.
    auto run = [&] (int blockSize)
    {
        InputSag sag;
        sag.prepare ({ rate, (juce::uint32) blockSize, 1 });
        juce::AudioBuffer<float> ones (1, length);
        for (int i = 0; i < length; ++i)
            ones.setSample (0, i, 1.0f);
        for (int start = 0; start < length; start += blockSize)
        {
            // Only size 100 needs the shorter last block: 81 full blocks cover 8100 samples and 92
            // remain. The other sizes divide 8192 evenly.
            const int n = juce::jmin (blockSize, length - start);
            juce::dsp::AudioBlock<float> block (ones);
            // The envelope pointer moves along with the block, so each audio sample keeps its own
            // gate sample at every block size.
            sag.process (block.getSubBlock ((size_t) start, (size_t) n), gateEnvelope.data() + start);
        }
        return ones;
    };

    const auto reference = run (1);
    // The gain falls towards 1 - 0.5 * 0.6 with the 10 ms attack: 63 % of the way after 480 samples.
    EXPECT_NEAR (reference.getSample (0, 200 + 480), 1.0f - 0.3f * 0.63f, 0.04f);
    for (int blockSize : { 16, 64, 256, 1024, 4096, 100 })
    {
        const auto output = run (blockSize);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (output.getSample (0, i), reference.getSample (0, i)) << blockSize << " at " << i;
    }
}

// A take played twice with silence between sounds the same the second time.
TEST (HostFacing, ARepeatedTakeSoundsTheSameAfterSilence)
{
    const double rate = 48000.0;
    // The gap is two seconds, the time in which whatever the first take left in the processor must
    // settle. Both takes are compared from the same offset, so the skip leaves out 100 ms of each.
    const int take = 48000, gap = 96000, skip = 4800; // the first 100 ms differ: the first fade-in
    auto note = sine (2, take, rate, 110.0, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < take; ++i)
            note.setSample (ch, i, note.getSample (ch, i) * std::exp (-3.0f * (float) i / (float) take));

    for (int blockSize : { 1, 64, 256, 1024 })
    {
        VirtualAmplifierProcessor p;
        prepare (p, rate, blockSize);
        juce::AudioBuffer<float> session (2, 2 * take + gap);
        session.clear();
        for (int ch = 0; ch < 2; ++ch)
        {
            // The first take fills samples 0 to 47999, silence lasts to 143999, and the second
            // take runs from 144000 to the end at 191999.
            session.copyFrom (ch, 0, note, ch, 0, take);
            session.copyFrom (ch, take + gap, note, ch, 0, take);
        }
        processInBlocks (p, session, blockSize);

        double difference = 0.0, level = 0.0;
        for (int i = skip; i < take; ++i)
        {
            const double a = session.getSample (0, i), b = session.getSample (0, take + gap + i);
            difference += (a - b) * (a - b);
            level += a * a;
        }
        // Two silent takes would also be equal, and the division below needs a level above zero.
        ASSERT_GT (level, 0.0);
        // A ratio of energies: -60 dB allows the difference a millionth of the take's energy,
        // about 0.1 % in amplitude. The tiny addend keeps the logarithm finite when the takes are
        // identical, giving -300 dB.
        EXPECT_LT (10.0 * std::log10 (difference / level + 1.0e-30), -60.0) << "block " << blockSize;
    }
}
