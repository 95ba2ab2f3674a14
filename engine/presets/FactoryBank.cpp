// The factory bank: one row per rig, with only what differs from the parameter table's
// defaults. "output" levels every rig to the same loudness as the first (tests/presets holds it).
#include "FactoryPresets.h"

// Builds the whole table of rigs in one function-local constant and hands out a reference to it,
// so callers share a single vector. A row holds a name, a one-line description and a list of
// parameter and value pairs. The pairs are overrides, not a full state: whoever applies a row has
// to start from the defaults, or values of the rig loaded before would remain in the parameters
// the row leaves out. The using directive keeps the short parameter names, such as drive and mid,
// inside this function, where the rows can use them unqualified.
const std::vector<FactoryPreset>& FactoryPresets::bank()
{
    using namespace ParamIDs;

    // Built on the first call, with the language guarding against two threads doing it at once;
    // that call allocates, so make it before any real-time work. The first row's empty list means
    // the defaults untouched, which makes it the loudness reference: changing a default shifts
    // that reference and every row that omits the parameter. Texas Boost, for example, sets the
    // boost's switch and drive but takes its tone from the defaults. A row that sets a pedal's
    // controls also sets that pedal's On entry to 1. After editing a row's sound, level its output
    // again; the values here run from -6.9 to 12.9. Position is the index callers see, so
    // inserting a row moves those after it.
    static const std::vector<FactoryPreset> rigs {
        { "Default Rig", "The amplifier as it starts: full overdrive into the Classic British 4x12", {} },

        { "Glass Clean", "Bright clean channel on the Alnico Blue cabinet with a little room",
          { { output, -1.9f }, { clean, 1 }, { drive, 3 }, { mid, 6 }, { treble, 7 }, { presence, 6.5f }, { cabinet, 3 },
            { pedReverbOn, 1 }, { reverbMix, 2.5f }, { reverbSize, 4 }, { reverbDamping, 5 } } },

        { "Jazz Box", "Warm, dark clean for chords and walking lines: treble down, the top end rolled off",
          { { output, 12.9f }, { clean, 1 }, { drive, 2 }, { bass, 6.5f }, { mid, 5.5f }, { treble, 3.5f }, { presence, 3 },
            { cabinet, 5 }, { eqBand8, -4 }, { eqBand9, -6 },
            { pedReverbOn, 1 }, { reverbMix, 1.5f }, { reverbSize, 3 }, { reverbDamping, 7 } } },

        { "Funk Squeeze", "Clean and tight through the compressor, for sixteenth-note rhythm",
          { { output, 9.6f }, { clean, 1 }, { drive, 3.5f }, { mid, 6 }, { treble, 8 }, { presence, 7 },
            { pedCompOn, 1 }, { pedCompAmount, 7 }, { pedCompSustain, 4 }, { eqBand2, -2 }, { eqBand6, 2 } } },

        { "Country Snap", "Compressed, boosted clean with twang for chicken picking",
          { { output, 0.2f }, { clean, 1 }, { drive, 4 }, { mid, 5 }, { treble, 8 }, { cabinet, 3 },
            { pedCompOn, 1 }, { pedCompAmount, 6 }, { pedBoostOn, 1 }, { pedBoostDrive, 3 }, { pedBoostTone, 7 },
            { eqBand7, 2 } } },

        { "Indie Jangle", "Chiming clean with a light squeeze and extra sparkle on top",
          { { output, -1.4f }, { clean, 1 }, { drive, 4 }, { bass, 4 }, { mid, 5 }, { treble, 8.5f }, { presence, 8 },
            { cabinet, 3 }, { pedCompOn, 1 }, { pedCompAmount, 4 }, { eqBand8, 2 } } },

        { "Eighties Chorus", "Clean chorus with a touch of reverb, wide and shimmering",
          { { output, -1.1f }, { clean, 1 }, { drive, 3 }, { treble, 7 }, { cabinet, 3 },
            { pedChorusOn, 1 }, { pedChorusRate, 3.5f }, { pedChorusDepth, 6 }, { pedChorusMix, 4.5f },
            { pedReverbOn, 1 }, { reverbMix, 2 }, { reverbSize, 5 }, { reverbDamping, 5 } } },

        { "Rockabilly Slap", "Edge-of-breakup twang with a short slapback echo",
          { { output, -0.1f }, { drive, 4 }, { mid, 6 }, { cabinet, 4 },
            { pedDelayOn, 1 }, { pedDelayTime, 1 }, { pedDelayFeedback, 0.5f }, { pedDelayMix, 4 } } },

        { "Blues Crunch", "Amp just breaking up, mids forward, the Cream British 4x12",
          { { output, -5.8f }, { drive, 5 }, { bass, 5.5f }, { mid, 7 }, { treble, 6 }, { presence, 6 }, { cabinet, 4 },
            { pedReverbOn, 1 }, { reverbMix, 1.5f }, { reverbSize, 3 }, { reverbDamping, 5 } } },

        { "Texas Boost", "Crunch pushed by the boost pedal for fat single-note blues",
          { { output, -4.1f }, { drive, 4.5f }, { mid, 8 }, { pedBoostOn, 1 }, { pedBoostDrive, 6 } } },

        { "Classic Rock", "Crunchy rhythm of the seventies on the Vintage Rock 4x12",
          { { output, -0.9f }, { drive, 7 }, { mid, 7 }, { treble, 7 }, { presence, 7 }, { cabinet, 1 } } },

        { "British Stack", "A stack turned up: round lows, bite and a lift in the low mids",
          { { output, -0.1f }, { drive, 8 }, { bass, 6 }, { mid, 6.5f }, { cabinet, 5 }, { eqBand4, 1.5f } } },

        { "Hard Rock Lead", "Boosted lead with a delay behind it, on the Punchy British 4x12",
          { { output, 1.0f }, { drive, 9 }, { mid, 8 }, { cabinet, 7 }, { pedBoostOn, 1 }, { pedBoostDrive, 4 },
            { pedBoostTone, 6 }, { pedDelayOn, 1 }, { pedDelayTime, 4.5f }, { pedDelayMix, 2.5f } } },

        { "Singing Lead", "Sustaining lead: compressor in front, delay and reverb behind",
          { { output, -6.9f }, { drive, 8.5f }, { mid, 8 }, { pedCompOn, 1 }, { pedCompAmount, 4 }, { pedCompSustain, 7 },
            { pedDelayOn, 1 }, { pedDelayTime, 5 }, { pedDelayFeedback, 4 }, { eqBand5, 2 },
            { pedReverbOn, 1 }, { reverbMix, 3 }, { reverbSize, 6 }, { reverbDamping, 5 } } },

        { "Modern High Gain", "Tight high gain with the gate closing fast between riffs",
          { { output, 3.7f }, { gate, -20 }, { bass, 6.5f }, { mid, 4 }, { treble, 7 }, { presence, 8 }, { cabinet, 6 },
            { eqBand1, 2 }, { eqBand4, -3 }, { eqBand7, 1.5f } } },

        { "Metal Rhythm", "Boost-tightened high gain on the Heavy American 4x12 for palm mutes",
          { { output, 5.6f }, { gate, -15 }, { bass, 7 }, { mid, 3 }, { cabinet, 8 }, { pedBoostOn, 1 },
            { pedBoostDrive, 2 }, { pedBoostTone, 7 }, { eqBand4, -4 } } },

        { "Scooped Thrash", "Mids carved out, lows and highs up, the gate shut tight",
          { { output, 2.1f }, { drive, 9.5f }, { gate, -20 }, { bass, 7 }, { mid, 2.5f }, { treble, 8 }, { cabinet, 6 },
            { eqBand4, -5 }, { eqBand5, -3 }, { eqBand7, 2 } } },

        { "Distortion Pedal Crunch", "Clean channel driven by the distortion pedal on the Modern British 4x12",
          { { output, 1.4f }, { clean, 1 }, { drive, 4 }, { cabinet, 2 }, { pedDistOn, 1 }, { pedDistDrive, 6 },
            { pedDistTone, 5.5f } } },

        { "Sludge", "Distortion into full gain through the Classic Bass 8x10, heavy on the lows",
          { { output, 2.3f }, { gate, -25 }, { bass, 8 }, { treble, 5 }, { cabinet, 9 }, { pedDistOn, 1 },
            { pedDistDrive, 7 }, { pedDistTone, 3 }, { eqBand1, 3 }, { eqBand2, 2 }, { eqBand8, -3 } } },

        { "Ambient Swells", "Compressed clean washed in chorus, long delay and a big reverb",
          { { output, 7.2f }, { clean, 1 }, { drive, 3 }, { treble, 6.5f }, { cabinet, 3 },
            { pedCompOn, 1 }, { pedChorusOn, 1 }, { pedChorusRate, 2 }, { pedChorusDepth, 6 },
            { pedDelayOn, 1 }, { pedDelayTime, 6 }, { pedDelayFeedback, 5 }, { pedDelayMix, 4 },
            { pedReverbOn, 1 }, { reverbMix, 5 }, { reverbSize, 8 }, { reverbDamping, 4 } } },
    };
    // No copy is made: each call returns the same object, so references and pointers to its rows
    // stay valid until static objects are destroyed at program exit. Callers should bind the
    // result to a const reference, since a plain auto variable would copy every row and allocate
    // for it. Nothing changes the vector once it is built, so several threads may read it at the
    // same time without a lock.
    return rigs;
}
