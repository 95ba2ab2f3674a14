#pragma once

#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The cabinet choice on the face. The selector works in cabinet indexes, never in item IDs.
namespace CabinetSelector
{
    // Fills and colours the selector, and sends the user's choice to the processor. The open
    // list is drawn by `menuLook`, which gets the list's colours.
    void setUp (juce::ComboBox&, juce::LookAndFeel& menuLook, VirtualAmplifierProcessor&);

    // Follows a cabinet change made elsewhere without sending it back to the processor.
    void follow (juce::ComboBox&, const VirtualAmplifierProcessor&);
}
