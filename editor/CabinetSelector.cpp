/*
 * Links a combo box to the processor's cabinet index in both directions. setUp fills the list,
 * selects the current cabinet and installs the handler that passes on the user's choice; follow
 * brings the selector up to date when the index has changed elsewhere. Programmatic selections are
 * made without notification, so they don't come back as user choices.
 */
#include "CabinetSelector.h"

void CabinetSelector::setUp (juce::ComboBox& selector, juce::LookAndFeel& menuLook, VirtualAmplifierProcessor& processor)
{
    const auto names = processor.getCabinetNames();
    // IDs start at 1 because a ComboBox reserves 0 for "nothing selected".
    for (int i = 0; i < names.size(); ++i)
        selector.addItem (names[i], i + 1);

    selector.setSelectedItemIndex (processor.getCabinetIndex(), juce::dontSendNotification);

    selector.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF1A1A1A));
    selector.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    selector.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF555555));
    selector.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFFCCCCCC));

    // The open list is drawn with the look-and-feel's own colours, not the selector's.
    menuLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF1A1A1A));
    menuLook.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF3A5A3A));
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    // The selector doesn't own the look-and-feel, which must outlive it or be detached first.
    selector.setLookAndFeel (&menuLook);

    selector.setTitle ("Cabinet");
    selector.setDescription ("Speaker cabinet voicing, or Custom IR for a loaded impulse response");

    // The handler holds references, so the processor must remain alive as long as the selector can
    // call it. The number of cabinets is copied here, so names added later would not be accepted.
    selector.onChange = [&selector, &processor, numCabinets = names.size()]
    {
        const int index = selector.getSelectedItemIndex();
        // The index is -1 when nothing is selected, and that must not reach the processor.
        if (index >= 0 && index < numCabinets)
            processor.setCabinetIndex (index);
    };
}

void CabinetSelector::follow (juce::ComboBox& selector, const VirtualAmplifierProcessor& processor)
{
    const int cabinetIndex = processor.getCabinetIndex();
    if (cabinetIndex != selector.getSelectedItemIndex())
        selector.setSelectedItemIndex (cabinetIndex, juce::dontSendNotification);
}
