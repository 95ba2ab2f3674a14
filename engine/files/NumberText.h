#pragma once

#include <juce_core/juce_core.h>

// The framework reads a number's exponent into an int without a bound: the text "1e5555555555"
// overflows it. Outside text is asked here first.
namespace NumberText
{
    // Whether getDoubleValue can read this text without overflowing: any exponent after a
    // leading number has at most four digits.
    inline bool isSafeForTheFramework (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        if (*p == '-' || *p == '+')
            ++p;

        bool digits = false;
        for (; p.isDigit() || *p == '.'; ++p)
            digits = digits || p.isDigit();
        if (! digits || (*p != 'e' && *p != 'E'))
            return true;

        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        for (int n = 0; p.isDigit(); ++p)
            if (++n > 4)
                return false;
        return true;
    }
}
