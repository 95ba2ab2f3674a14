// The whole processor, through the renderer, against stored renders of a version whose every
// behaviour was checked by hand: the stage tests pin each stage, this pins how they are wired.
// rows.txt holds the table; make_references.sh made the stored renders.
#include "OfflineRenderer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
const juce::File dataFolder { BRONTAL_PRODUCT_DATA };

// Within -100 dB of the reference's energy: what a changed rounding may leave, far below
// anything a changed stage or wiring makes.
constexpr double allowedDifferenceDb = -100.0;

struct Row
{
    juce::String name;
    int sampleRate = 0;
    juce::StringArray arguments;
    juce::String why;   // set when the reference was made by today's code: the departure it shows
    juce::String error; // a line of the table that could not be read
};

std::vector<Row> readRows()
{
    std::vector<Row> rows;
    juce::StringArray lines;
    lines.addLines (dataFolder.getChildFile ("rows.txt").loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trimStart().startsWithChar ('#'))
            continue;

        juce::StringArray fields;
        fields.addTokens (line, "|", {});
        fields.trim();
        Row row;
        if (fields.size() < 3)
        {
            row.name = "unreadable_line_" + juce::String ((int) rows.size() + 1);
            row.error = "rows.txt: not 'name | rate | arguments [| reference]': " + line;
            rows.push_back (row);
            continue;
        }

        row.name = fields[0];
        row.sampleRate = fields[1].getIntValue();
        row.arguments.addTokens (fields[2], " ", {});
        row.arguments.removeEmptyStrings();
        if (fields.size() > 3 && fields[3].startsWith ("today:"))
            row.why = fields[3].fromFirstOccurrenceOf ("today:", false, false).trim();
        rows.push_back (row);
    }
    return rows;
}

juce::AudioBuffer<float> readWav (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::AudioBuffer<float> readReference (const juce::String& name)
{
    const auto file = dataFolder.getChildFile ("references").getChildFile (name + ".wav.gz");
    auto compressed = file.createInputStream();
    if (compressed == nullptr)
        return {};

    juce::MemoryBlock wav;
    juce::GZIPDecompressorInputStream unzipped (compressed.get(), false, juce::GZIPDecompressorInputStream::gzipFormat);
    unzipped.readIntoMemoryBlock (wav);
    return readWav (std::make_unique<juce::MemoryInputStream> (wav, true));
}

void PrintTo (const Row& row, std::ostream* out) { *out << row.name; }

class ReferenceRender : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override { output = juce::File::createTempFile (".wav"); }
    void TearDown() override { output.deleteFile(); }

    juce::File output;
};

TEST_P (ReferenceRender, MatchesTheStoredRender)
{
    const auto& row = GetParam();
    ASSERT_TRUE (row.error.isEmpty()) << row.error;
    if (row.why.isNotEmpty())
        RecordProperty ("departure", row.why.toStdString());

    // The input, settings and one-sample blocks the stored render was made with, and the
    // reported latency left in, as that version did. Longer blocks sound the same but round
    // differently somewhere in the chain, and the preamp's gain lifts those last bits to -65 to
    // -90 dB of the output: the stage tests hold each stage to the framework's at every size.
    juce::StringArray args { "input-" + juce::String (row.sampleRate) + ".wav", output.getFullPathName(),
                             "--block", "1", "--no-tail", "--keep-latency" };
    args.addArray (row.arguments);
    const auto parsed = parseRenderArguments (args, dataFolder);
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;

    const auto outcome = runRenderer (*parsed.options, nullptr);
    ASSERT_TRUE (outcome.ok) << outcome.error;

    const auto ours = readWav (output.createInputStream());
    const auto reference = readReference (row.name);
    ASSERT_GT (reference.getNumSamples(), 0) << "no stored render for " << row.name;
    ASSERT_EQ (ours.getNumChannels(), 2);
    ASSERT_EQ (ours.getNumSamples(), reference.getNumSamples());

    // A reference with one channel stands for two identical ones.
    double energy = 0.0, difference = 0.0;
    bool identical = true;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* r = reference.getReadPointer (juce::jmin (ch, reference.getNumChannels() - 1));
        const float* o = ours.getReadPointer (ch);
        for (int i = 0; i < ours.getNumSamples(); ++i)
        {
            energy += (double) r[i] * r[i];
            difference += ((double) o[i] - r[i]) * ((double) o[i] - r[i]);
            identical = identical && o[i] == r[i];
        }
    }

    ASSERT_GT (energy, 0.0) << "the stored render is silent";
    const double differenceDb = difference > 0.0 ? 10.0 * std::log10 (difference / energy) : -400.0;
    RecordProperty ("identical", identical ? "yes" : "no");
    EXPECT_LE (differenceDb, allowedDifferenceDb) << row.name << ": " << differenceDb << " dB from the stored render";
}

std::string rowName (const ::testing::TestParamInfo<Row>& info)
{
    auto name = info.param.name.replaceCharacter ('-', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P (Rows, ReferenceRender, ::testing::ValuesIn (readRows()), rowName);
} // namespace
