#include "AppIdentity.h"

void AppIdentity::applyWindowIcon (juce::Component& window)
{
    juce::ignoreUnused (window);
}
