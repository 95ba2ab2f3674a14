/*
 * Supplies the editor's two typefaces, of which the caption family is picked from the installed
 * fonts.
 */
#include "EditorFonts.h"

juce::String EditorFonts::arialFamilyName()
{
    // The lambda runs on the first call only, so the font list is read once and a font installed
    // later goes unnoticed.
    static const juce::String family = []
    {
        const auto installed = juce::Font::findAllTypefaceNames();

        for (auto* candidate : { "Arial", "Liberation Sans", "Arimo" })
            if (installed.contains (candidate))
                return juce::String (candidate);

        return juce::Font::getDefaultSansSerifFontName();
    }();

    return family;
}

juce::Font EditorFonts::arialBold (float height)
{
    return juce::Font (arialFamilyName(), height, juce::Font::bold);
}

juce::Font EditorFonts::defaultSansSerif (float height, int styleFlags)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}
