/*
 * Runs the built renderer on short generated recordings and checks the exit code, the printed text
 * and the audio or state files it writes. Most tests render the fixture's in.wav through
 * runRender(), read the result back, and compare it with a known length, a level or a second
 * render made with other settings. Settings are checked both by loading a saved state into a
 * processor here and by hearing a difference in the output. The exit code is checked before the
 * audio, since a failed render leaves no file to read.
 */
#include "RenderToolSupport.h"

#include <algorithm>
#include <cstring>

using namespace render_testing;

// Feeds the renderer one mistake at a time and checks that it complains in a single line and
// touches nothing. `expected` is a fragment of the message, so the rest of the wording may change
// freely.
TEST_F (RenderTool, BadInputGivesOneLineAndKeepsTheOldOutput)
{
    const auto output = dir.getChildFile ("out.wav");
    const auto text = dir.getChildFile ("notes.txt");
    text.replaceWithText ("not audio at all");
    const auto badState = dir.getChildFile ("bad.state");
    // Nine bytes: the two escaped ones and the seven letters, without the terminating zero. The g
    // is not a hex digit, so the second escape ends before it.
    badState.replaceWithData ("\x01\x02garbage", 9);

    const auto in = input.getFullPathName(), out = output.getFullPathName();
    struct Case { juce::StringArray args; const char* expected; };
    const std::vector<Case> cases {
        { {}, "usage" },
        { { in }, "usage" },
        { { dir.getChildFile ("missing.wav").getFullPathName(), out }, "no such file" },
        { { text.getFullPathName(), out }, "not a readable audio file" },
        { { in, out, "--set", "nonsense=1" }, "valid IDs: input, output, drive" },
        { { in, out, "--set", "drive=loud" }, "not a number" },
        { { in, out, "--set", "drive=11" }, "must be 0 to 10" },
        { { in, out, "--set", "cabinet=2.5" }, "whole number" },
        { { in, out, "--set", "power=0.5" }, "0 or 1" },
        { { in, out, "--set" }, "ID=VALUE" },
        { { in, out, "--block", "0" }, "--block" },
        { { in, out, "--block", "12x" }, "--block" },
        { { in, out, "--state", badState.getFullPathName() }, "not a saved amplifier state" },
        { { in, out, "--ir", dir.getChildFile ("none.wav").getFullPathName() }, "no such file" },
        { { in, out, "--ir", text.getFullPathName() }, "refused: it is not an audio file" },
        { { in, in }, "must not be the input" },
        { { in, dir.getFullPathName() }, "directory" },
        { { in, out, "--frobnicate" }, "unknown option" },
        { { in, out, "--jobs", "2" }, "--jobs needs --out-dir" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // Put back before each case, so that one case which damages the file does not make the
        // following ones fail as well.
        output.replaceWithText ("precious");
        const auto result = runRender (c.args);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        // The final line break is trimmed first, so any break still found means a second line.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "more than one line";
        EXPECT_EQ (output.loadFileAsString(), "precious");
        // The four files are in.wav, notes.txt, bad.state and out.wav. Hidden files are counted
        // too, so a temporary file with a leading dot would be noticed. A new fixture file in this
        // folder changes the number.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false).size(), 4) << "a temporary file was left behind";
    }
}

TEST_F (RenderTool, VersionIsTheProjectVersion)
{
    // The release files are named after the project's version: the program must say the same.
    const auto result = runRender ({ "--version" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output.trim(), juce::String ("brontal-render ") + BRONTAL_PROJECT_VERSION);
}

TEST_F (RenderTool, RendersMonoToStereoFloatWithTheTail)
{
    const auto output = dir.getChildFile ("out.wav");
    // Both renders go to the same path, the longer one first. The shorter one must replace it
    // entirely, or the length check would still see the old tail.
    for (const bool tail : { true, false })
    {
        juce::StringArray args { input.getFullPathName(), output.getFullPathName(), "--block", "128" };
        if (! tail)
            args.add ("--no-tail");
        const auto result = runRender (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        auto reader = readWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_TRUE (reader->usesFloatingPointData);
        // The tail is three seconds at 48 kHz: 24000 + 144000 = 168000 samples with it, and
        // exactly the input's 24000 without.
        EXPECT_EQ (reader->lengthInSamples, 24000 + (tail ? 3 * 48000 : 0));

        juce::AudioBuffer<float> audio (2, 24000);
        reader->read (&audio, 0, 24000, 0, true, true);
        EXPECT_TRUE (testing_support::allFinite (audio));
        // Measured over the second half of the take, away from the start of the sound. The
        // threshold merely rules out silence.
        EXPECT_GT (audio.getRMSLevel (0, 12000, 12000), 1.0e-3f);
        // A mono input must reach both sides alike.
        EXPECT_FLOAT_EQ (audio.getRMSLevel (0, 12000, 12000), audio.getRMSLevel (1, 12000, 12000));
    }
}

TEST_F (RenderTool, StateFilesAndSettingsAreApplied)
{
    const auto state = dir.getChildFile ("lead.state");
    // No recording is named: --save-state by itself writes the settings without rendering.
    auto result = runRender ({ "--save-state", state.getFullPathName(), "--set", "drive=3", "--set", "pedDelayOn=1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // A fresh processor starts from its defaults, so finding these values in it shows that they
    // came from the file.
    VirtualAmplifierProcessor p;
    juce::MemoryBlock block;
    ASSERT_TRUE (state.loadFileAsData (block));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (testing_support::getParam (p, ParamIDs::drive), 3.0f);
    EXPECT_FLOAT_EQ (testing_support::getParam (p, ParamIDs::pedDelayOn), 1.0f);

    // A render with the state sounds different from one with the defaults.
    const auto a = dir.getChildFile ("a.wav"), b = dir.getChildFile ("b.wav");
    ASSERT_EQ (runRender ({ input.getFullPathName(), a.getFullPathName(), "--no-tail" }).exitCode, 0);
    ASSERT_EQ (runRender ({ input.getFullPathName(), b.getFullPathName(), "--no-tail", "--state", state.getFullPathName() }).exitCode, 0);
    juce::AudioBuffer<float> x (2, 24000), y (2, 24000);
    readWav (a)->read (&x, 0, 24000, 0, true, true);
    readWav (b)->read (&y, 0, 24000, 0, true, true);
    // Compares levels and not samples, so the state has to change the loudness by a measurable
    // amount to pass.
    EXPECT_GT (std::abs (x.getRMSLevel (0, 12000, 12000) - y.getRMSLevel (0, 12000, 12000)), 1.0e-4f);

    result = runRender ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    ASSERT_EQ (lines.size(), ParameterTable::numParameters);
    // The fields are separated by tabs and the order of the lines is checked too: cabinet has to
    // be the twelfth. Its range of 0 to 10 ends at the custom response, so adding a built-in
    // cabinet changes this line and the numbers used in the tests below.
    EXPECT_EQ (lines[0], "input\tInput\tfloat\t-24\t24\t0");
    EXPECT_EQ (lines[11], "cabinet\tCabinet\tchoice\t0\t10\t0");
}

TEST_F (RenderTool, ImpulseResponseIsLoadedBeforeRendering)
{
    // A response that is a 40-sample delay after one sample: unmistakable in the output.
    juce::AudioBuffer<float> ir (2, 64);
    ir.clear();
    ir.setSample (0, 0, 1.0f); ir.setSample (1, 0, 1.0f);
    ir.setSample (0, 40, 1.0f); ir.setSample (1, 40, 1.0f);
    const auto irFile = dir.getChildFile ("cab.wav");
    writeWav (irFile, ir, 48000.0, 16);

    const auto withIr = dir.getChildFile ("ir.wav"), without = dir.getChildFile ("plain.wav");
    auto result = runRender ({ input.getFullPathName(), withIr.getFullPathName(), "--ir", irFile.getFullPathName(), "--no-tail" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_EQ (runRender ({ input.getFullPathName(), without.getFullPathName(), "--no-tail" }).exitCode, 0);

    juce::AudioBuffer<float> x (2, 24000), y (2, 24000);
    readWav (withIr)->read (&x, 0, 24000, 0, true, true);
    readWav (without)->read (&y, 0, 24000, 0, true, true);
    // The largest difference between single samples is taken, since an added echo may alter the
    // waveform while leaving its level nearly the same.
    float difference = 0.0f;
    for (int i = 0; i < 24000; ++i)
        difference = juce::jmax (difference, std::abs (x.getSample (0, i) - y.getSample (0, i)));
    EXPECT_GT (difference, 1.0e-3f);
    EXPECT_TRUE (testing_support::allFinite (x));
}

// "Custom IR" with no response plays the last built-in voicing, chosen by --set or restored
// from a state. A state whose response file is gone is kept whole by --save-state; only a
// render that would play that response fails, in one line naming the file.
TEST_F (RenderTool, CustomIrWithoutItsResponse)
{
    // EXPECT is used because an ASSERT cannot return from a lambda that yields a value. After a
    // failed render the buffer comes back empty, and same() handles that.
    auto render = [&] (const juce::String& name, juce::StringArray extra)
    {
        const auto out = dir.getChildFile (name);
        juce::StringArray args { input.getFullPathName(), out.getFullPathName(), "--no-tail" };
        args.addArray (extra);
        const auto result = runRender (args);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAll (out);
    };
    auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Two failed renders are both empty and would otherwise count as equal.
        if (a.getNumSamples() == 0 || a.getNumSamples() != b.getNumSamples())
            return false;
        // Compared bit for bit, with no tolerance: the two settings must run the very same
        // processing, not merely sound alike.
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    };

    const auto row9 = render ("row9.wav", { "--set", "cabinet=9" });
    // Shows that the built-in voicings differ at all. If rows 0 and 9 sounded the same, the match
    // with row 9 below would prove nothing about which one was chosen.
    EXPECT_FALSE (same (row9, render ("row0.wav", { "--set", "cabinet=0" })));
    EXPECT_TRUE (same (render ("custom.wav", { "--set", "cabinet=10" }), row9));

    const auto customState = dir.getChildFile ("custom.state");
    ASSERT_EQ (runRender ({ "--save-state", customState.getFullPathName(), "--set", "cabinet=10" }).exitCode, 0);
    // The same fallback reached by another road: the choice of cabinet comes from the state and
    // not from the command line.
    EXPECT_TRUE (same (render ("restored.wav", { "--state", customState.getFullPathName() }), row9));

    // A state naming a response that has since gone.
    juce::AudioBuffer<float> ir (1, 64);
    ir.clear();
    ir.setSample (0, 0, 1.0f);
    ir.setSample (0, 20, 0.5f);
    const auto irFile = dir.getChildFile ("cab.wav");
    writeWav (irFile, ir, 48000.0, 24);
    const auto rig = dir.getChildFile ("rig.state"), again = dir.getChildFile ("again.state");
    // drive=3.5 gives the state a setting of its own to keep besides the path of the response.
    ASSERT_EQ (runRender ({ "--save-state", rig.getFullPathName(), "--ir", irFile.getFullPathName(), "--set", "drive=3.5" }).exitCode, 0);
    ASSERT_TRUE (irFile.deleteFile());

    auto result = runRender ({ "--save-state", again.getFullPathName(), "--state", rig.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock saved, savedAgain;
    ASSERT_TRUE (rig.loadFileAsData (saved) && again.loadFileAsData (savedAgain));
    // Loading and saving again must reproduce every byte, the path of the missing response
    // included. Dropping it would lose the user's choice should the file come back.
    EXPECT_EQ (saved, savedAgain);

    result = runRender ({ input.getFullPathName(), dir.getChildFile ("lost.wav").getFullPathName(), "--state", rig.getFullPathName() });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains (irFile.getFullPathName())) << result.output;
    EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "more than one line";

    // Not needed when another cabinet is chosen.
    render ("built-in.wav", { "--state", rig.getFullPathName(), "--set", "cabinet=3" });
}

TEST_F (RenderTool, ACutShortRecordingRendersWhatItHolds)
{
    // A recorder that died before fixing its header: the data chunk claims 2 GB.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const char tag[] = "data";
    // The search range stops at tag + 4 because the array also holds a terminating zero, which is
    // not part of the chunk's name.
    const auto* found = std::search (data, data + bytes.getSize(), tag, tag + 4);
    ASSERT_NE (found, data + bytes.getSize());
    // WAV sizes are little-endian whatever the machine. The claim is 2,147,483,632 bytes, while
    // the file really holds 24000 × 3 = 72,000 bytes of audio.
    const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7ffffff0);
    // The size field follows directly after the four letters of the name. The offset is added to
    // `data` because `found` points to const and cannot be written through.
    std::memcpy (data + (found - data) + 4, &claimed, 4);
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto output = dir.getChildFile ("out.wav");
    const auto result = runRender ({ input.getFullPathName(), output.getFullPathName(), "--no-tail" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto reader = readWav (output);
    ASSERT_NE (reader, nullptr);
    // 24000 frames of 3 bytes, plus at most the header's bytes read as frames.
    EXPECT_GE (reader->lengthInSamples, 24000);
    // A render that believed the header would come out at some 715 million frames.
    EXPECT_LE (reader->lengthInSamples, 24000 + 100);
}

// A response that trims to one sample (an impulse and silence, or a pure gain per side) plays
// as that gain, as in the app: normalised, its louder side comes out as loud as a reference
// with a -70 dB tap added 40 samples later, long enough for any loader. The one-sample
// pass-through a convolver starts with would be 18 dB louder and the same on both sides.
TEST_F (RenderTool, OneSampleImpulseResponsesRender)
{
    // Reuses the same two files on each call, so the audio is read into memory before the next
    // render overwrites it.
    auto renderWith = [this] (const juce::AudioBuffer<float>& response, double rate)
    {
        const auto irFile = dir.getChildFile ("response.wav"), out = dir.getChildFile ("response-out.wav");
        writeWav (irFile, response, rate, 32);
        const auto result = runRender ({ input.getFullPathName(), out.getFullPathName(), "--ir", irFile.getFullPathName(), "--no-tail" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAll (out);
    };

    juce::AudioBuffer<float> nearlyFlat (1, 256);
    nearlyFlat.clear();
    nearlyFlat.setSample (0, 0, 1.0f);
    // 20 × log10(0.0003) is about -70 dB: too quiet to matter to the level, yet enough to keep the
    // response from being trimmed to one sample.
    nearlyFlat.setSample (0, 40, 3.0e-4f);
    const auto reference = renderWith (nearlyFlat, 48000.0);
    ASSERT_EQ (reference.getNumSamples(), 24000);
    const float referenceLevel = reference.getRMSLevel (0, 12000, 12000);
    ASSERT_GT (referenceLevel, 1.0e-3f);

    struct Case { const char* name; float left, right; double irRate; };
    // The left side is the louder or equal one in each row, so after normalising it should match
    // the reference whatever its own gain. Without normalising, the 0.5 row would come out 6 dB
    // low.
    const Case cases[] {
        { "mono impulse and silence", 1.0f, 1.0f, 48000.0 },
        { "stereo, right at half", 0.8f, 0.4f, 48000.0 },
        { "stereo at another rate", 0.5f, 0.125f, 44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Equal gains stand for a one-channel file, so a stereo response with equal sides is not
        // covered.
        const bool mono = c.left == c.right;
        juce::AudioBuffer<float> flat (mono ? 1 : 2, 256);
        flat.clear();
        flat.setSample (0, 0, c.left);
        if (! mono)
            flat.setSample (1, 0, c.right);

        const auto x = renderWith (flat, c.irRate);
        ASSERT_EQ (x.getNumSamples(), 24000);
        const float level = x.getRMSLevel (0, 12000, 12000);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (level / referenceLevel), 0.0f, 0.01f);
        // The balance must survive normalising: 0.4 / 0.8 gives 0.5, and 0.125 / 0.5 gives 0.25.
        // Scaling each side by itself would bring both to 1.
        EXPECT_NEAR (x.getRMSLevel (1, 12000, 12000) / level, c.right / c.left, 1.0e-3f);
    }
}

// The render lines up with the input as a DAW's bounce does: the reported latency is cut from
// the start (power on: what remains is the filters' own few samples of delay; power off: the
// input itself), unless the raw delay is asked for. Length and tail stay.
TEST_F (RenderTool, OutputLinesUpWithTheInput)
{
    juce::AudioBuffer<float> click (1, 4800);
    click.clear();
    click.setSample (0, 1000, 0.25f);
    const auto clickFile = dir.getChildFile ("click.wav");
    writeWav (clickFile, click, 48000.0, 32);

    struct Case { bool power; bool keepLatency; const char* block; int earliest, latest; };
    // The raw delay is 60 samples, which moves the click from 1000 to 1060. With the power on, up
    // to 8 more are allowed for the filters. The block sizes put the cut in different places: 60
    // whole blocks at size 1, but just a part of the first block at 4096.
    const Case cases[] {
        { true, false, "128", 1000, 1008 },
        { true, false, "1", 1000, 1008 },
        { true, true, "128", 1060, 1068 },
        { false, false, "128", 1000, 1000 },
        { false, false, "4096", 1000, 1000 },
        { false, true, "128", 1060, 1060 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("power ") + (c.power ? "on" : "off") + (c.keepLatency ? ", raw delay" : "") + ", block " + c.block);
        const auto out = dir.getChildFile ("click-out.wav");
        juce::StringArray args { clickFile.getFullPathName(), out.getFullPathName(), "--block", c.block,
                                 "--set", juce::String ("power=") + (c.power ? "1" : "0"),
                                 "--set", "clean=1", "--set", "drive=0", "--set", "gate=-100" };
        if (c.keepLatency)
            args.add ("--keep-latency");
        const auto result = runRender (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto audio = readAll (out);
        // 4800 + 144000 = 148800 samples in all cases: what is cut from the start must be made up
        // at the end, not taken off the length.
        ASSERT_EQ (audio.getNumSamples(), 4800 + 3 * 48000);

        const float* x = audio.getReadPointer (0);
        // Compared by magnitude, so a click turned negative by the processing is still found.
        const auto peak = std::max_element (x, x + audio.getNumSamples(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        const int at = (int) (peak - x);
        EXPECT_GE (at, c.earliest);
        EXPECT_LE (at, c.latest);
        if (! c.power)
        {
            // 0.25 is a power of two and exact in a float, so equality is a fair demand: with the
            // power off the input must pass through unaltered.
            EXPECT_EQ (*peak, 0.25f);
            // Magnitudes are not negative, so the sum is zero only when both parts are silent.
            // With the peak at 1000 that covers the 1000 samples before it and the 147,799 after
            // it.
            EXPECT_EQ (audio.getMagnitude (0, 0, at) + audio.getMagnitude (0, at + 1, audio.getNumSamples() - at - 1), 0.0f);
        }
    }
}
