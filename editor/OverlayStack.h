#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The overlays open over a host component, in a fixed stacking order. The host owns them; the
// stack opens, lays out and closes them, keeps the keyboard focus and the screen reader on the
// one on top, and closes that one on Escape.
class OverlayStack
{
public:
    explicit OverlayStack (juce::Component& host);

    // Overlays added later stack above earlier ones. `close` is what Escape runs for it.
    void add (std::function<juce::Component*()> overlay, std::function<void()> close);

    // An open overlay is only brought forward: it keeps what it shows.
    template <typename OverlayType, typename MakeOverlay>
    void open (std::unique_ptr<OverlayType>& overlay, MakeOverlay&& make)
    {
        if (overlay != nullptr)
        {
            overlay->toFront (true);
        }
        else
        {
            overlay = make();
            host.addAndMakeVisible (*overlay);
        }

        host.resized();
        keepFocusOnTop();
    }

    // The overlays ask to be closed from inside their own click handlers, so the destruction is
    // posted: nothing of the overlay (its button, its callback) may be freed while it is running.
    // Back on the host, the focus goes to `opener`.
    template <typename OverlayType>
    void close (std::unique_ptr<OverlayType>& overlay, juce::Component& opener)
    {
        closeLater ([&overlay] { return overlay.get(); }, [&overlay] { overlay.reset(); }, opener);
    }

    // Stretches every open overlay over the host, in stacking order.
    void layOut();

    juce::Component* top() const;

    // Closes the overlay on top; false when none is open.
    bool closeTopOnEscape (const juce::KeyPress&);

private:
    struct Entry
    {
        std::function<juce::Component*()> overlay;
        std::function<void()> close;
    };

    void closeLater (std::function<juce::Component*()> current, std::function<void()> destroy, juce::Component& opener);
    void keepFocusOnTop();

    juce::Component& host;
    std::vector<Entry> entries;
};
