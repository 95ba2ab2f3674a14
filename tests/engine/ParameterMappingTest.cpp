// How the knobs act on the sound. Every expected figure is typed out here (worked out by hand
// from each curve), not taken from the mapping's constants.
#include "StageTestSupport.h"

using namespace stage_testing;
using P = ParamIndex;

namespace
{
// Switches are stored as floats like the knobs, and a value above 0.5 counts as on, so these two
// sit clearly on either side of the threshold.
constexpr float off = 0.0f, on = 1.0f;

// Runs the whole mapping on a set of knob values and returns the parameters of the full chain,
// from which a test picks the part it checks. Knobs left out of the list keep their defaults: the
// switch test below calls this with an empty list to get the default state.
AmpChain::Params mapped (std::initializer_list<std::pair<ParamIndex, float>> changes)
{
    return ParameterMapping::map (knobs (changes));
}
} // namespace

TEST (ParameterMapping, PreampGainLimiterCeilingAndDriveCompensation)
{
    struct Row { float drive, inputDb, clean; float preampDb, limiterDb, compensation; };
    // The limiter ceiling starts at -2.5 dB, drops 0.5 dB per drive step and 0.15 dB per dB of
    // input above 0, and rises 2 dB when clean, up to a limit of -1.5. Drive 10 with input 24
    // gives -2.5 - 5 - 3.6 = -11.1. Clean also multiplies the compensation by 9: 0.7943 * 9 is
    // about 7.149.
    const Row rows[] {
        { 10.0f,   0.0f, off, 55.5813f,  -7.5f, 0.1627f },
        { 10.0f,   0.0f, on,  20.5813f,  -5.5f, 1.4647f },
        {  0.0f,   0.0f, off,  0.0f,     -2.5f, 0.7943f },
        {  0.0f,   0.0f, on,  -35.0f,    -1.5f, 7.149f },   // the ceiling is -0.5 dB before its upper limit
        {  0.0f,  24.0f, off, 18.0f,     -6.1f, 0.7943f },
        { 10.0f,  24.0f, off, 73.5813f, -11.1f, 0.1627f },
        {  0.0f, -24.0f, off, -18.0f,    -2.5f, 0.7943f },  // a cut input does not lift the ceiling
        {  5.0f,   0.0f, off, 27.7906f,  -5.0f, 0.3595f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "drive " << r.drive << ", input " << r.inputDb << ", clean " << r.clean);
        // Drive, input and clean are set in every row, so the figures do not lean on their
        // defaults; drive, for one, defaults to 10 and not to 0.
        const auto p = mapped ({ { P::drive, r.drive }, { P::input, r.inputDb }, { P::clean, r.clean } });
        // The tolerance has to cover the rounding of the typed figures, which carry four decimals
        // at most.
        EXPECT_NEAR (p.preamp.gainDb, r.preampDb, 1.0e-3);
        EXPECT_NEAR (p.limiter.thresholdDb, r.limiterDb, 1.0e-4);
        EXPECT_NEAR (p.driveCompensation.gain, r.compensation, 1.0e-3);
    }
}

TEST (ParameterMapping, MasterGateAndOutput)
{
    struct MasterRow { float knobDb, expectedDb; };
    // The master knob moves the level by 0.55 dB per dB, measured down from -14.927 at the top: at
    // -24 that is -14.927 - 13.2 = -28.127.
    const MasterRow master[] { { -48.0f, -41.327f }, { -24.0f, -28.127f }, { -12.0f, -21.527f }, { 0.0f, -14.927f } };
    for (const auto& r : master)
        EXPECT_NEAR (mapped ({ { P::master, r.knobDb } }).masterDb, r.expectedDb, 1.0e-3) << "master " << r.knobDb;

    struct GateRow { float knobDb, thresholdDb; };
    // The gate threshold covers about half the knob's travel, -48 + 0.52 * knob: -50 gives -48 -
    // 26 = -74, and the bottom of the knob meets -100 exactly.
    const GateRow gate[] { { -100.0f, -100.0f }, { -50.0f, -74.0f }, { 0.0f, -48.0f } };
    for (const auto& r : gate)
        EXPECT_NEAR (mapped ({ { P::gate, r.knobDb } }).gate.thresholdDb, r.thresholdDb, 1.0e-4) << "gate " << r.knobDb;

    // The output knob is handed on untouched, so the comparison is exact; any scaling or offset
    // would show at one of these levels.
    for (float db : { -24.0f, 0.0f, 6.5f, 24.0f })
        EXPECT_EQ (mapped ({ { P::output, db } }).outputDb, db);
}

// Each band's gain and frequency move linearly with its own knob, with 5 as the flat position
// before the mid dip. Treble covers 3.2 dB and 300 Hz per step, so its default of 7.5 gives 2.5 *
// 3.2 = 8 dB at 2000 + 7.5 * 300 = 4250 Hz. Only the mid band also depends on another knob, the
// bass.
TEST (ParameterMapping, ToneStack)
{
    using Band = ToneStack::Band;
    // The member pointer names the band a row looks at, so one loop can check the four bands. The
    // row lists only the knobs that differ from the defaults.
    struct Row { const char* what; std::vector<std::pair<P, float>> knobs; Band ToneStack::Params::* band; float hz, db; };
    // The mid rows add the bass dip to the knob's own 1.65 dB per step from 5. Mid 10 at the
    // default bass gives 8.25 dB less 0.9151 dB (a factor of 0.9), which is 7.3349. The dip's
    // factor is 0.955 - 0.011 * bass, so even bass 0 takes off 0.4 dB.
    const std::vector<Row> rows {
        // The defaults: bass 5, mid, treble and presence 7.5.
        { "default bass",     {}, &ToneStack::Params::bass,      100.0f,  0.0f },
        { "default mid",      {}, &ToneStack::Params::mid,       950.0f,  3.21f },
        { "default treble",   {}, &ToneStack::Params::treble,   4250.0f,  8.0f },
        { "default presence", {}, &ToneStack::Params::presence, 5250.0f, 10.0f },
        // Each knob at its ends, the others at their defaults.
        { "bass 0",      { { P::bass, 0.0f } },      &ToneStack::Params::bass,       80.0f, -13.2f },
        { "bass 10",     { { P::bass, 10.0f } },     &ToneStack::Params::bass,      120.0f,  13.2f },
        { "mid 0",       { { P::mid, 0.0f } },       &ToneStack::Params::mid,       800.0f, -9.1651f },
        { "mid 10",      { { P::mid, 10.0f } },      &ToneStack::Params::mid,      1000.0f,  7.3349f },
        { "treble 0",    { { P::treble, 0.0f } },    &ToneStack::Params::treble,   2000.0f, -16.0f },
        { "treble 10",   { { P::treble, 10.0f } },   &ToneStack::Params::treble,   5000.0f,  16.0f },
        { "presence 0",  { { P::presence, 0.0f } },  &ToneStack::Params::presence, 3000.0f, -20.0f },
        { "presence 10", { { P::presence, 10.0f } }, &ToneStack::Params::presence, 6000.0f,  20.0f },
        // The mids dip as the bass rises: a factor of 0.955, 0.9 and 0.845 at mid 5.
        { "mid 5, bass 0",  { { P::mid, 5.0f }, { P::bass, 0.0f } },  &ToneStack::Params::mid, 900.0f, -0.3999f },
        { "mid 5, bass 5",  { { P::mid, 5.0f }, { P::bass, 5.0f } },  &ToneStack::Params::mid, 900.0f, -0.9151f },
        { "mid 5, bass 10", { { P::mid, 5.0f }, { P::bass, 10.0f } }, &ToneStack::Params::mid, 900.0f, -1.4629f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // The row's knobs are in a vector, which cannot be passed as the initializer list mapped()
        // takes, so the values are built here from the defaults.
        auto values = ParameterValues::defaults();
        for (const auto& [knob, value] : r.knobs)
            values.set (knob, value);
        const Band band = ParameterMapping::map (values).toneStack.*r.band;
        EXPECT_NEAR (band.frequencyHz, r.hz, 1.0e-3);
        // A band stores its gain as a linear factor while the table gives dB, hence the
        // conversion. The tolerance is wider than elsewhere because some figures, such as 3.21,
        // are typed with two decimals.
        EXPECT_NEAR (gainToDb (band.gain), r.db, 0.005);
    }
}

// Three pedals whose settings run linearly from the value at 0 to the value at 10, so the row at 5
// must land halfway and would expose a curve that only matched at its ends.
TEST (ParameterMapping, CompressorBoostAndDistortion)
{
    // The expected values fill CompressorPedal::Params by position: threshold, ratio, attack,
    // release, make-up. Reordering those members would shift the figures in the table below, and
    // the same goes for the other pedals' rows.
    struct CompRow { float amount, sustain; CompressorPedal::Params expected; };
    // Per step, the amount lowers the threshold by 2.2 dB, adds 0.65 to the ratio and 0.4 dB of
    // make-up; sustain adds 2 ms of attack and 19 ms of release. At 5 and 5 the ratio is 1.5 +
    // 3.25 = 4.75 and the release 60 + 95 = 155 ms.
    const CompRow compressor[] {
        {  0.0f,  0.0f, {  -6.0f, 1.5f,   5.0f,  60.0f, 0.0f } },
        {  5.0f,  5.0f, { -17.0f, 4.75f, 15.0f, 155.0f, 2.0f } },
        { 10.0f, 10.0f, { -28.0f, 8.0f,  25.0f, 250.0f, 4.0f } },
        { 10.0f,  0.0f, { -28.0f, 8.0f,   5.0f,  60.0f, 4.0f } },  // sustain sets the times alone
    };
    for (const auto& r : compressor)
    {
        SCOPED_TRACE (testing::Message() << "compressor " << r.amount << ", " << r.sustain);
        const auto c = mapped ({ { P::pedCompAmount, r.amount }, { P::pedCompSustain, r.sustain } }).pedals.compressor;
        EXPECT_NEAR (c.thresholdDb, r.expected.thresholdDb, 1.0e-4);
        EXPECT_NEAR (c.ratio, r.expected.ratio, 1.0e-5);
        EXPECT_NEAR (c.attackMs, r.expected.attackMs, 1.0e-4);
        EXPECT_NEAR (c.releaseMs, r.expected.releaseMs, 1.0e-3);
        EXPECT_NEAR (c.makeUpDb, r.expected.makeUpDb, 1.0e-5);
    }

    struct BoostRow { float drive, tone; BoostPedal::Params expected; };
    // Input gain goes up 1.8 dB and the tone frequency 420 Hz per step: at 5 they are 6 + 9 = 15
    // dB and 800 + 2100 = 2900 Hz.
    const BoostRow boost[] {
        {  0.0f,  0.0f, {  6.0f,  800.0f, 2.0f } },
        {  5.0f,  5.0f, { 15.0f, 2900.0f, 4.0f } },
        { 10.0f, 10.0f, { 24.0f, 5000.0f, 6.0f } },
    };
    for (const auto& r : boost)
    {
        SCOPED_TRACE (testing::Message() << "boost " << r.drive << ", " << r.tone);
        const auto b = mapped ({ { P::pedBoostDrive, r.drive }, { P::pedBoostTone, r.tone } }).pedals.boost;
        EXPECT_NEAR (b.inputGainDb, r.expected.inputGainDb, 1.0e-4);
        EXPECT_NEAR (b.toneHz, r.expected.toneHz, 1.0e-2);
        EXPECT_NEAR (b.outputGainDb, r.expected.outputGainDb, 1.0e-5);
    }

    struct DistRow { float drive, tone, level; DistortionPedal::Params expected; };
    // Per step this is 2.8 dB of input gain, 550 Hz of tone and 0.075 of output gain. At 5 the
    // output gain is 0.35 + 0.375 = 0.725; it is a linear factor, unlike the boost's output gain,
    // which is in dB.
    const DistRow distortion[] {
        {  0.0f,  0.0f,  0.0f, { 12.0f,  600.0f, 0.35f } },
        {  5.0f,  5.0f,  5.0f, { 26.0f, 3350.0f, 0.725f } },
        { 10.0f, 10.0f, 10.0f, { 40.0f, 6100.0f, 1.1f } },
    };
    for (const auto& r : distortion)
    {
        SCOPED_TRACE (testing::Message() << "distortion " << r.drive << ", " << r.tone << ", " << r.level);
        const auto d = mapped ({ { P::pedDistDrive, r.drive }, { P::pedDistTone, r.tone }, { P::pedDistLevel, r.level } })
                           .pedals.distortion;
        EXPECT_NEAR (d.inputGainDb, r.expected.inputGainDb, 1.0e-4);
        EXPECT_NEAR (d.toneHz, r.expected.toneHz, 1.0e-2);
        EXPECT_NEAR (d.outputGain, r.expected.outputGain, 1.0e-6);
    }
}

// The middle row of both tables holds the default knob positions, so these figures are also what a
// pedal does when it is first switched on.
TEST (ParameterMapping, ChorusAndDelay)
{
    struct ChorusRow { float rate, depth, mix; ChorusPedal::Params expected; };
    // The rate is 0.1 + 0.39 * knob, so 3 gives 1.27 Hz, and the mix tops out at 0.7, which leaves
    // it below fully wet. The feedback stays at 0.05 whatever the knobs say.
    const ChorusRow chorus[] {
        {  0.0f,  0.0f,  0.0f, { 0.1f,  0.0f,  7.0f, 0.05f, 0.0f } },
        {  3.0f,  5.0f,  5.0f, { 1.27f, 0.5f, 12.0f, 0.05f, 0.35f } },
        { 10.0f, 10.0f, 10.0f, { 4.0f,  1.0f, 17.0f, 0.05f, 0.7f } },
    };
    for (const auto& r : chorus)
    {
        SCOPED_TRACE (testing::Message() << "chorus " << r.rate << ", " << r.depth << ", " << r.mix);
        const auto c = mapped ({ { P::pedChorusRate, r.rate }, { P::pedChorusDepth, r.depth }, { P::pedChorusMix, r.mix } })
                           .pedals.chorus;
        EXPECT_NEAR (c.rateHz, r.expected.rateHz, 1.0e-5);
        EXPECT_NEAR (c.depth, r.expected.depth, 1.0e-6);
        EXPECT_NEAR (c.centreDelayMs, r.expected.centreDelayMs, 1.0e-5);
        EXPECT_NEAR (c.feedback, r.expected.feedback, 1.0e-7);
        EXPECT_NEAR (c.mix, r.expected.mix, 1.0e-6);
    }

    struct DelayRow { float time, feedback, mix; DelayPedal::Params expected; };
    // The time is 50 + 55 * knob, so 4 gives 50 + 220 = 270 ms. Feedback rises by 0.075 per step
    // and stops at 0.75, while the mix reaches a full 1.
    const DelayRow delay[] {
        {  0.0f,  0.0f,  0.0f, {  50.0, 0.0f,   0.0f } },
        {  4.0f,  3.0f,  3.0f, { 270.0, 0.225f, 0.3f } },
        { 10.0f, 10.0f, 10.0f, { 600.0, 0.75f,  1.0f } },
    };
    for (const auto& r : delay)
    {
        SCOPED_TRACE (testing::Message() << "delay " << r.time << ", " << r.feedback << ", " << r.mix);
        const auto d = mapped ({ { P::pedDelayTime, r.time }, { P::pedDelayFeedback, r.feedback }, { P::pedDelayMix, r.mix } })
                           .pedals.delay;
        EXPECT_NEAR (d.timeMs, r.expected.timeMs, 1.0e-4);
        EXPECT_NEAR (d.feedback, r.expected.feedback, 1.0e-6);
        EXPECT_NEAR (d.mix, r.expected.mix, 1.0e-6);
    }
}

TEST (ParameterMapping, Reverb)
{
    // The member called on hides the constant of that name only inside this struct, so the table
    // below still uses the constant.
    struct Row { float on, mix, size, damping; RoomReverb::Params expected; };
    // Size and damping are divided by 10. The wet level is mix * 0.05 and the dry level is what
    // remains of 1, so mix 10 gives 0.5 and 0.5, and mix 5 gives 0.25 and 0.75. The reverb is
    // active only when its switch is on and the mix is above 0.01.
    const Row rows[] {
        { on,  10.0f,  10.0f, 0.0f,  { true,  1.0f, 0.0f, 0.5f,    0.5f } },
        { on,   5.0f,   0.0f, 10.0f, { true,  0.0f, 1.0f, 0.25f,   0.75f } },
        { on,   0.02f,  5.0f, 5.0f,  { true,  0.5f, 0.5f, 0.001f,  0.999f } },
        { on,   0.01f,  5.0f, 5.0f,  { false, 0.5f, 0.5f, 0.0005f, 0.9995f } }, // at 0.01 or below: skipped
        { off, 10.0f,   3.0f, 7.0f,  { false, 0.3f, 0.7f, 0.5f,    0.5f } },    // settings follow while off
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "on " << r.on << ", mix " << r.mix << ", size " << r.size << ", damping " << r.damping);
        const auto p = mapped ({ { P::pedReverbOn, r.on }, { P::reverbMix, r.mix }, { P::reverbSize, r.size },
                                 { P::reverbDamping, r.damping } }).reverb;
        // The flag is checked apart from the levels, because the levels must keep following the
        // knobs even when the flag is false.
        EXPECT_EQ (p.active, r.expected.active);
        EXPECT_NEAR (p.roomSize, r.expected.roomSize, 1.0e-6);
        EXPECT_NEAR (p.damping, r.expected.damping, 1.0e-6);
        EXPECT_NEAR (p.wetLevel, r.expected.wetLevel, 1.0e-6);
        EXPECT_NEAR (p.dryLevel, r.expected.dryLevel, 1.0e-6);
    }
}

// The compensation is a sum in dB of one share per pedal that is switched on, held at -36 dB or
// above. A pedal that is off adds nothing, wherever its knobs stand.
TEST (ParameterMapping, PedalLevelCompensation)
{
    struct Row { const char* name; std::vector<std::pair<P, float>> settings; float expectedDb; };
    // The boost's share is -6 - 1.1 * drive. The distortion starts at -9, loses 0.7 per drive step
    // and regains 0.5 per level step, so drive 10 and level 10 give -9 - 7 + 5 = -11. With level 0
    // it is -16, which takes the last row to -2.2 - 17 - 16 - 1.5 - 1.8 - 1.2 = -39.7 before the
    // clamp.
    const std::vector<Row> rows {
        { "none", {}, 0.0f },
        { "compressor amount 10", { { P::pedCompOn, on }, { P::pedCompAmount, 10 } }, -2.2f },
        { "boost drive 0", { { P::pedBoostOn, on }, { P::pedBoostDrive, 0 } }, -6.0f },
        { "boost drive 10", { { P::pedBoostOn, on }, { P::pedBoostDrive, 10 } }, -17.0f },
        { "distortion drive 10, level 10", { { P::pedDistOn, on }, { P::pedDistDrive, 10 }, { P::pedDistLevel, 10 } }, -11.0f },
        { "distortion drive 0, level 0", { { P::pedDistOn, on }, { P::pedDistDrive, 0 }, { P::pedDistLevel, 0 } }, -9.0f },
        { "chorus mix 10", { { P::pedChorusOn, on }, { P::pedChorusMix, 10 } }, -1.5f },
        { "delay feedback 10, mix 10", { { P::pedDelayOn, on }, { P::pedDelayFeedback, 10 }, { P::pedDelayMix, 10 } }, -1.8f },
        { "delay feedback 0, mix 5", { { P::pedDelayOn, on }, { P::pedDelayFeedback, 0 }, { P::pedDelayMix, 5 } }, -0.5f },
        { "reverb mix 10", { { P::pedReverbOn, on }, { P::reverbMix, 10 } }, -1.2f },
        { "reverb mix 0.01", { { P::pedReverbOn, on }, { P::reverbMix, 0.01f } }, -0.0012f },
        { "knobs up, every pedal off", { { P::pedCompAmount, 10 }, { P::pedBoostDrive, 10 }, { P::reverbMix, 10 } }, 0.0f },
        { "everything full, distortion level 0: -39.7 clamped",
          { { P::pedCompOn, on }, { P::pedCompAmount, 10 }, { P::pedBoostOn, on }, { P::pedBoostDrive, 10 },
            { P::pedDistOn, on }, { P::pedDistDrive, 10 }, { P::pedDistLevel, 0 },
            { P::pedChorusOn, on }, { P::pedChorusMix, 10 },
            { P::pedDelayOn, on }, { P::pedDelayFeedback, 10 }, { P::pedDelayMix, 10 },
            { P::pedReverbOn, on }, { P::reverbMix, 10 } }, -36.0f },
    };

    for (const auto& r : rows)
    {
        // Starting from the defaults leaves the pedals a row does not name switched off, so a row
        // with one pedal measures that pedal's share alone.
        auto values = ParameterValues::defaults();
        for (const auto& [id, value] : r.settings)
            values.set (id, value);
        // The tolerance is tight enough to tell -0.0012 from 0: the reverb's share follows its
        // switch and mix even at 0.01, where the reverb itself is not active.
        EXPECT_NEAR (ParameterMapping::map (values).pedals.levelCompensationDb, r.expectedDb, 1.0e-4) << r.name;
    }
}

// These settings take no curve: they are compared with a threshold, truncated or copied.
TEST (ParameterMapping, SwitchesCabinetAndEqPassThrough)
{
    // A switch is on above 0.5.
    struct Switch { P id; bool Pedalboard::Params::* field; };
    // Pairs a switch with the flag it must set. If two were crossed, turning one on would leave
    // its own flag false and the check would fail. The reverb's switch is covered with its mix
    // threshold in the Reverb test.
    const Switch switches[] {
        { P::pedCompOn, &Pedalboard::Params::compressorOn }, { P::pedBoostOn, &Pedalboard::Params::boostOn },
        { P::pedDistOn, &Pedalboard::Params::distortionOn }, { P::pedChorusOn, &Pedalboard::Params::chorusOn },
        { P::pedDelayOn, &Pedalboard::Params::delayOn },
    };
    // 0.5 itself is still off, so the comparison must be strict; 0.51 is the nearest step above it
    // on the 0.01 grid.
    const std::pair<float, bool> levels[] { { 0.0f, false }, { 0.5f, false }, { 0.51f, true }, { 1.0f, true } };
    for (const auto& s : switches)
        for (const auto& [value, expected] : levels)
            EXPECT_EQ (mapped ({ { s.id, value } }).pedals.*s.field, expected) << (int) s.id << " at " << value;

    const auto defaults = mapped ({});
    for (const auto& s : switches)
        EXPECT_FALSE (defaults.pedals.*s.field) << (int) s.id << ": every pedal starts off";

    // The cabinet index is the value truncated; 10 is the custom response.
    const std::pair<float, int> choices[] { { 0.0f, 0 }, { 3.7f, 3 }, { 9.0f, 9 }, { 10.0f, 10 } };
    // 3.7 must give 3: rounding to the nearest would select cabinet 4.
    for (const auto& [value, expected] : choices)
        EXPECT_EQ (mapped ({ { P::cabinet, value } }).cabinet.choice, expected) << value;

    // Each band gets its own value, from -12 in steps of 2.5 up to 10.5, so swapped or repeated
    // bands cannot pass. These values are exact in a float, which allows the exact comparison
    // below.
    auto values = ParameterValues::defaults();
    // The cast relies on the ten band indices being consecutive and in band order from eqBand0.
    for (int band = 0; band < 10; ++band)
        values.set ((P) ((int) P::eqBand0 + band), -12.0f + 2.5f * (float) band);
    const auto eq = ParameterMapping::map (values).eq;
    for (size_t band = 0; band < 10; ++band)
        EXPECT_EQ (eq.gainsDb[band], -12.0f + 2.5f * (float) band) << band;
}
