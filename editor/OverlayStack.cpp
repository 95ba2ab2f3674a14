#include "OverlayStack.h"

OverlayStack::OverlayStack (juce::Component& hostToUse) : host (hostToUse) {}

void OverlayStack::add (std::function<juce::Component*()> overlay, std::function<void()> close)
{
    entries.push_back ({ std::move (overlay), std::move (close) });
}

void OverlayStack::layOut()
{
    for (const auto& entry : entries)
    {
        if (auto* overlay = entry.overlay())
        {
            overlay->setBounds (host.getLocalBounds());
            overlay->toFront (false);
        }
    }
}

juce::Component* OverlayStack::top() const
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (auto* overlay = entry->overlay())
            return overlay;

    return nullptr;
}

bool OverlayStack::closeTopOnEscape (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (entry->overlay() != nullptr)
        {
            entry->close();
            return true;
        }
    }

    return false;
}

void OverlayStack::closeLater (std::function<juce::Component*()> current, std::function<void()> destroy,
                               juce::Component& opener)
{
    juce::MessageManager::callAsync ([this, safeHost = juce::Component::SafePointer<juce::Component> (&host),
                                      current, destroy, &opener, closing = current()]
    {
        // Gone with the host, or already closed (and perhaps reopened) meanwhile.
        if (safeHost == nullptr || closing == nullptr || current() != closing)
            return;

        destroy();
        host.resized();
        keepFocusOnTop();

        // Not whichever control the framework picks first.
        if (top() == nullptr && host.hasKeyboardFocus (true))
            opener.grabKeyboardFocus();
    });
}

// An overlay is a keyboard focus container, so Tab cycles inside it. It takes the focus when
// it opens, and what lies under it is hidden from screen readers until it closes.
void OverlayStack::keepFocusOnTop()
{
    auto* overlay = top();

    for (auto* child : host.getChildren())
        child->setAccessible (overlay == nullptr || child == overlay || child->isAlwaysOnTop());

    if (overlay != nullptr && ! overlay->hasKeyboardFocus (true))
        overlay->grabKeyboardFocus();
}
