#include "XmlText.h"

#include <string_view>

namespace XmlText
{
bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i++];
        const int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2
                        : (lead & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0 || (size_t) extra > size - i)
            return false;

        for (int k = 0; k < extra; ++k)
            if ((bytes[i++] & 0xc0) != 0x80)
                return false;
    }
    return true;
}

juce::String whyUntrusted (const char* text, size_t size, const Limits& limits)
{
    if (size > limits.maxBytes)
        return "it is larger than " + juce::String ((juce::int64) (limits.maxBytes >> 10)) + " KB";
    if (! isWellFormedUtf8 (text, size))
        return "it is not UTF-8 text";

    const std::string_view view (text, size);
    size_t i = view.find_first_not_of (" \t\r\n");
    if (i == std::string_view::npos)
        return {};

    // The leading declaration is the one processing instruction allowed.
    if (view.substr (i, 5) == "<?xml")
    {
        const auto end = view.find ("?>", i);
        if (end == std::string_view::npos)
            return "its XML declaration is not closed";
        i = end + 2;
    }

    // Counts as the parser recurses: an element opens at every '<' that starts no closing
    // tag, comment or CDATA section; quoted attribute values are skipped as it skips them.
    // Where the two could disagree the parser stops with an error, deeper nesting unread.
    int depth = 0, elements = 0;
    const auto skipPast = [&view] (size_t from, std::string_view end)
    {
        const auto at = view.find (end, from);
        return at == std::string_view::npos ? view.size() : at + end.size();
    };

    while ((i = view.find ('<', i)) != std::string_view::npos)
    {
        const auto rest = view.substr (i);
        if (rest.substr (0, 2) == "</")
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (i, ">");
        }
        else if (rest.substr (0, 4) == "<!--")
        {
            i = skipPast (i + 4, "-->");
        }
        else if (rest.substr (0, 9) == "<![CDATA[")
        {
            i = skipPast (i + 9, "]]>");
        }
        else if (rest.substr (0, 2) == "<!")
        {
            return "it declares a document type or entities";
        }
        else if (rest.substr (0, 2) == "<?")
        {
            return "it holds a processing instruction";
        }
        else
        {
            if (++elements > limits.maxElements)
                return "it holds more than " + juce::String (limits.maxElements) + " elements";
            if (++depth > limits.maxDepth)
                return "its elements nest deeper than " + juce::String (limits.maxDepth) + " levels";

            for (++i; i < view.size(); ++i)
            {
                const char c = view[i];
                if (c == '"' || c == '\'')
                {
                    const auto close = view.find (c, i + 1);
                    if (close == std::string_view::npos)
                        return {}; // unterminated: the parser fails there
                    i = close;
                }
                else if (c == '>')
                {
                    if (view[i - 1] == '/')
                        --depth;
                    ++i;
                    break;
                }
            }
        }
    }
    return {};
}
} // namespace XmlText
