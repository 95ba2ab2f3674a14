#include "ParameterMapping.h"

#include "dsp/Decibels.h"

namespace
{
using P = ParamIndex;

// ---- Preamp and input -----------------------------------------------------------------------
// Drive: 0 to 10 adds up to about 55.6 dB of gain before the first shaper.
constexpr float driveGainDbPerStep = 5.55812931f;
// The input knob reaches the preamp at three quarters of its dB.
constexpr float inputShareInPreamp = 0.75f;
// "Clean" takes this much gain away from the preamp: it stays nearly linear.
constexpr float cleanGainCutDb = 35.0f;

// The limiter's ceiling: -2.5 dB at no drive, 5 dB lower at full drive, a fifth of the
// boosted input lower still; clean lifts it by 2 dB; always within -12 to -1.5 dB.
constexpr float limiterCeilingAtNoDriveDb = -2.5f;
constexpr float limiterCeilingDropAtFullDriveDb = 5.0f;
constexpr float limiterCeilingDropPerInputDb = 0.2f;
constexpr float limiterCeilingCleanLiftDb = 2.0f;
constexpr float limiterCeilingLowestDb = -12.0f, limiterCeilingHighestDb = -1.5f;

// The gate knob's -100..0 dB covers only the lower half of that span: the knob's top is -48 dB.
constexpr float gateThresholdScale = 0.52f;
constexpr float gateFloorDb = -100.0f;

// ---- After the preamp -----------------------------------------------------------------------
// Drive compensation: -1.377 dB per drive step, 2 dB less overall; clean gets 20 dB back
// (its preamp runs 35 dB quieter) and a 0.9 trim.
constexpr float driveCompensationDbPerStep = -1.377f;
constexpr float driveCompensationOffsetDb = -2.0f;
constexpr float driveCompensationCleanLiftDb = 20.0f;
constexpr float driveCompensationCleanTrim = 0.9f;

// Master: the -48..0 dB knob is compressed to 55 % of its travel around the bottom, then
// lifted so that the top gives +6.67 dB.
constexpr float masterKnobBottomDb = -48.0f;
constexpr float masterTaperDb = 0.55f;
constexpr float masterLiftDb = 6.67296982f;

// ---- Tone stack -----------------------------------------------------------------------------
// The bass knob is compressed towards its middle (55 %) and pulls the mids down as it rises.
constexpr float toneKnobMiddle = 5.0f;
constexpr float bassTaper = 0.55f;
constexpr float bassShelfHz = 80.0f, bassShelfHzPerStep = 4.0f;
constexpr float bassShelfExponentPerStep = 0.24f;     // 10^(0.24 step): 4.8 dB a step
constexpr float midPeakHz = 800.0f, midPeakHzPerStep = 20.0f;
constexpr float midPeakExponentPerStep = 0.15f;       // scaled by the bass taper as well
constexpr float midDipPerBassStep = 0.02f;
constexpr float trebleShelfHz = 2000.0f, trebleShelfHzPerStep = 300.0f;
constexpr float trebleShelfExponentPerStep = 0.16f;   // 3.2 dB a step
constexpr float presenceShelfHz = 3000.0f, presenceShelfHzPerStep = 300.0f;
constexpr float presenceShelfExponentPerStep = 0.2f;  // 4 dB a step

// ---- Pedals (knobs 0..10 read as 0..1) ------------------------------------------------------
// Compressor: threshold -6 to -28 dB, ratio 1.5 to 8, make-up up to 4 dB; sustain lengthens
// attack (5 to 25 ms) and release (60 to 250 ms).
constexpr float compThresholdDb = -6.0f, compThresholdRangeDb = -22.0f;
constexpr float compRatio = 1.5f, compRatioRange = 6.5f;
constexpr float compAttackMs = 5.0f, compAttackRangeMs = 20.0f;
constexpr float compReleaseMs = 60.0f, compReleaseRangeMs = 190.0f;
constexpr float compMakeUpRangeDb = 4.0f;
// Boost: 6 to 24 dB into its shaper, tone 800 Hz to 5 kHz, 2 to 6 dB out.
constexpr float boostInputDb = 6.0f, boostInputRangeDb = 18.0f;
constexpr float boostToneHz = 800.0f, boostToneRangeHz = 4200.0f;
constexpr float boostOutputDb = 2.0f, boostOutputRangeDb = 4.0f;
// Distortion: 12 to 40 dB into its shaper, tone 600 Hz to 6.1 kHz, level 0.35 to 1.1.
constexpr float distInputDb = 12.0f, distInputRangeDb = 28.0f;
constexpr float distToneHz = 600.0f, distToneRangeHz = 5500.0f;
constexpr float distLevel = 0.35f, distLevelRange = 0.75f;
// Chorus: 0.1 to 4 Hz, centre delay 7 to 17 ms with the depth, a touch of feedback, at most
// 70 % wet.
constexpr float chorusRateHz = 0.1f, chorusRateRangeHz = 3.9f;
constexpr float chorusCentreDelayMs = 7.0f, chorusCentreDelayRangeMs = 10.0f;
constexpr float chorusFeedback = 0.05f;
constexpr float chorusMaxMix = 0.7f;
// Delay: 50 to 600 ms, feedback up to 75 %.
constexpr double delayTimeMs = 50.0, delayTimeRangeMs = 550.0;
constexpr float delayMaxFeedback = 0.75f;

// Level compensation: each pedal that adds level takes some back, within -36 to +6 dB.
constexpr float compensationCompDb = 2.2f;
constexpr float compensationBoostDb = 6.0f, compensationBoostRangeDb = 11.0f;
constexpr float compensationDistDb = 9.0f, compensationDistDriveRangeDb = 7.0f, compensationDistLevelRangeDb = 5.0f;
constexpr float compensationChorusDb = 1.5f;
constexpr float compensationDelayDb = 1.0f, compensationDelayFeedbackDb = 0.8f;
constexpr float compensationReverbDb = 1.2f;
constexpr float compensationLowestDb = -36.0f, compensationHighestDb = 6.0f;

// ---- Reverb ---------------------------------------------------------------------------------
// The mix knob trades dry for wet up to half and half; below 0.01 the reverb is skipped.
constexpr float reverbMaxWet = 0.5f;
constexpr float reverbAudibleMix = 0.01f;

float unit (const ParameterValues& v, P index) noexcept { return v[index] / 10.0f; }

ToneStack::Params toneStack (const ParameterValues& v) noexcept
{
    const float bass = v[P::bass], mid = v[P::mid], treble = v[P::treble], presence = v[P::presence];
    const float bassTapered = bassTaper * (bass - toneKnobMiddle) + toneKnobMiddle;

    ToneStack::Params p;
    p.bass = { bassShelfHz + bassShelfHzPerStep * bass,
               std::pow (10.0f, bassShelfExponentPerStep * (bassTapered - toneKnobMiddle)) };
    p.mid = { midPeakHz + midPeakHzPerStep * mid,
              std::pow (10.0f, midPeakExponentPerStep * bassTaper * (mid - toneKnobMiddle))
                  * (1.0f - midDipPerBassStep * bassTapered) };
    p.treble = { trebleShelfHz + trebleShelfHzPerStep * treble,
                 std::pow (10.0f, trebleShelfExponentPerStep * (treble - toneKnobMiddle)) };
    p.presence = { presenceShelfHz + presenceShelfHzPerStep * presence,
                   std::pow (10.0f, presenceShelfExponentPerStep * (presence - toneKnobMiddle)) };
    return p;
}

Pedalboard::Params pedals (const ParameterValues& v) noexcept
{
    Pedalboard::Params p;
    p.compressorOn = v.isOn (P::pedCompOn);
    p.boostOn = v.isOn (P::pedBoostOn);
    p.distortionOn = v.isOn (P::pedDistOn);
    p.chorusOn = v.isOn (P::pedChorusOn);
    p.delayOn = v.isOn (P::pedDelayOn);

    const float amount = unit (v, P::pedCompAmount), sustain = unit (v, P::pedCompSustain);
    p.compressor = { compThresholdDb + compThresholdRangeDb * amount, compRatio + compRatioRange * amount,
                     compAttackMs + compAttackRangeMs * sustain, compReleaseMs + compReleaseRangeMs * sustain,
                     compMakeUpRangeDb * amount };

    const float boostDrive = unit (v, P::pedBoostDrive);
    p.boost = { boostInputDb + boostInputRangeDb * boostDrive, boostToneHz + boostToneRangeHz * unit (v, P::pedBoostTone),
                boostOutputDb + boostOutputRangeDb * boostDrive };

    p.distortion = { distInputDb + distInputRangeDb * unit (v, P::pedDistDrive),
                     distToneHz + distToneRangeHz * unit (v, P::pedDistTone),
                     distLevel + distLevelRange * unit (v, P::pedDistLevel) };

    const float depth = unit (v, P::pedChorusDepth);
    p.chorus = { chorusRateHz + chorusRateRangeHz * unit (v, P::pedChorusRate), depth,
                 chorusCentreDelayMs + chorusCentreDelayRangeMs * depth, chorusFeedback,
                 chorusMaxMix * unit (v, P::pedChorusMix) };

    p.delay = { delayTimeMs + delayTimeRangeMs * (double) unit (v, P::pedDelayTime),
                delayMaxFeedback * v[P::pedDelayFeedback] / 10.0f, unit (v, P::pedDelayMix) };

    p.levelCompensationDb = ParameterMapping::getPedalLevelCompensationDb (v);
    return p;
}

RoomReverb::Params reverb (const ParameterValues& v) noexcept
{
    const float mix = unit (v, P::reverbMix);

    RoomReverb::Params p;
    p.active = v.isOn (P::pedReverbOn) && v[P::reverbMix] > reverbAudibleMix;
    p.roomSize = unit (v, P::reverbSize);
    p.damping = unit (v, P::reverbDamping);
    p.wetLevel = reverbMaxWet * mix;
    p.dryLevel = 1.0f - reverbMaxWet * mix;
    return p;
}
} // namespace

namespace
{
float preampGainDb (float drive, float inputDb, bool clean) noexcept
{
    return driveGainDbPerStep * drive + inputShareInPreamp * inputDb - (clean ? cleanGainCutDb : 0.0f);
}

float limiterThresholdDb (float drive, float inputDb, bool clean) noexcept
{
    float thresholdDb = limiterCeilingAtNoDriveDb - limiterCeilingDropAtFullDriveDb * (drive / 10.0f)
                        - limiterCeilingDropPerInputDb * juce::jmax (0.0f, inputShareInPreamp * inputDb);
    if (clean)
        thresholdDb += limiterCeilingCleanLiftDb;
    return juce::jlimit (limiterCeilingLowestDb, limiterCeilingHighestDb, thresholdDb);
}

float driveCompensationGain (float drive, bool clean) noexcept
{
    float db = driveCompensationDbPerStep * drive;
    if (clean)
        db += driveCompensationCleanLiftDb;
    db += driveCompensationOffsetDb;

    const float gain = Decibels::toGain (db);
    return clean ? gain * driveCompensationCleanTrim : gain;
}

float masterDb (float masterKnobDb) noexcept
{
    return (masterKnobDb - masterKnobBottomDb) * masterTaperDb + masterKnobBottomDb + masterLiftDb;
}

float gateThresholdDb (float gateKnobDb) noexcept
{
    return (gateKnobDb - gateFloorDb) * gateThresholdScale + gateFloorDb;
}
} // namespace

static_assert (ParameterTable::customIrCabinetIndex == Cabinet::customResponseChoice,
               "the cabinet parameter's last choice is the stage's custom response");

float ParameterMapping::getPedalLevelCompensationDb (const ParameterValues& v) noexcept
{
    float level = 0.0f;

    if (v.isOn (P::pedCompOn))   level -= compensationCompDb * v[P::pedCompAmount] / 10.0f;
    if (v.isOn (P::pedBoostOn))  level -= compensationBoostDb + compensationBoostRangeDb * v[P::pedBoostDrive] / 10.0f;
    if (v.isOn (P::pedDistOn))   level -= compensationDistDb + compensationDistDriveRangeDb * v[P::pedDistDrive] / 10.0f
                                          - compensationDistLevelRangeDb * v[P::pedDistLevel] / 10.0f;
    if (v.isOn (P::pedChorusOn)) level -= compensationChorusDb * v[P::pedChorusMix] / 10.0f;
    if (v.isOn (P::pedDelayOn))  level -= (compensationDelayDb + compensationDelayFeedbackDb * v[P::pedDelayFeedback] / 10.0f)
                                          * v[P::pedDelayMix] / 10.0f;
    if (v.isOn (P::pedReverbOn)) level -= compensationReverbDb * v[P::reverbMix] / 10.0f;

    return juce::jlimit (compensationLowestDb, compensationHighestDb, level);
}

AmpChain::Params ParameterMapping::map (const ParameterValues& v) noexcept
{
    const float drive = v[P::drive], inputDb = v[P::input];
    const bool clean = v.isOn (P::clean);

    AmpChain::Params p;
    p.pedals = pedals (v);
    p.gate.thresholdDb = gateThresholdDb (v[P::gate]);
    p.limiter.thresholdDb = limiterThresholdDb (drive, inputDb, clean);
    p.preamp.gainDb = preampGainDb (drive, inputDb, clean);
    p.cabinet.choice = (int) v[P::cabinet];
    for (size_t band = 0; band < p.eq.gainsDb.size(); ++band)
        p.eq.gainsDb[band] = v[(P) ((int) P::eqBand0 + (int) band)];
    p.toneStack = toneStack (v);
    p.driveCompensation.gain = driveCompensationGain (drive, clean);
    p.masterDb = masterDb (v[P::master]);
    p.reverb = reverb (v);
    p.outputDb = v[P::output];
    return p;
}
