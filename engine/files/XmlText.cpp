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

namespace
{
// The characters the parser takes into a tag or attribute name.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.' || (juce::uint8) c >= 0x80;
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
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

    // The leading declaration is the one processing instruction allowed, anywhere.
    if (view.substr (i, 5) == "<?xml")
    {
        const auto end = view.find ("?>", i);
        if (end == std::string_view::npos)
            return "its XML declaration is not closed";
        i = end + 2;
    }
    if (view.find ("<?", i) != std::string_view::npos)
        return "it holds a processing instruction";

    // The parser reads an entity up to the next ';', wherever that is: an '&' that starts no
    // short reference would let it jump past quotes and tags the check below has counted.
    for (auto amp = view.find ('&', i); amp != std::string_view::npos; amp = view.find ('&', amp + 1))
    {
        size_t k = amp + 1;
        while (k < view.size() && k - amp <= 16
               && ((view[k] >= 'a' && view[k] <= 'z') || (view[k] >= 'A' && view[k] <= 'Z')
                   || (view[k] >= '0' && view[k] <= '9') || view[k] == '#'))
            ++k;
        if (k == amp + 1 || k >= view.size() || view[k] != ';')
            return "it holds an '&' that starts no entity";
    }

    // Read as the parser reads it, counting elements as it recurses into them. Whatever the
    // parser would stop at or read another way than its grammar says is refused here, so that
    // the two never disagree about what is inside what.
    const auto malformed = juce::String ("it is not well-formed XML");
    int depth = 0, elements = 0;
    const auto skipPast = [&view] (size_t from, std::string_view end)
    {
        const auto at = view.find (end, from);
        return at == std::string_view::npos ? std::string_view::npos : at + end.size();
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
        else
        {
            if (++elements > limits.maxElements)
                return "it holds more than " + juce::String (limits.maxElements) + " elements";
            if (++depth > limits.maxDepth)
                return "its elements nest deeper than " + juce::String (limits.maxDepth) + " levels";

            auto at = [&view] (size_t k) { return k < view.size() ? view[k] : '\0'; };
            size_t k = i + 1;
            while (isSpace (at (k))) ++k;
            if (! isNameChar (at (k)))
                return malformed;
            while (isNameChar (at (k))) ++k;

            // Attributes: name, '=', a quoted value; then "/>" or ">".
            for (;;)
            {
                while (isSpace (at (k))) ++k;
                const char c = at (k);
                if (c == '/' && at (k + 1) == '>') { --depth; k += 2; break; }
                if (c == '>') { ++k; break; }
                if (! isNameChar (c))
                    return malformed;
                while (isNameChar (at (k))) ++k;
                while (isSpace (at (k))) ++k;
                if (at (k) != '=')
                    return malformed;
                ++k;
                while (isSpace (at (k))) ++k;
                const char quote = at (k);
                if (quote != '"' && quote != '\'')
                    return malformed;
                const auto close = view.find (quote, k + 1);
                if (close == std::string_view::npos)
                    return malformed;
                k = close + 1;
            }
            i = k;
        }
        if (i == std::string_view::npos)
            break;
    }
    return {};
}
} // namespace XmlText
