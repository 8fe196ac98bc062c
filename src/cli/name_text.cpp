/*
 * Makes a name printable in two passes. The first looks for a character that needs escaping and
 * returns the name unchanged when there is none, an empty name included; the second builds the
 * quoted form. Both step through the text by SequenceLength and judge each step by NeedsEscape, so
 * they agree on what is escaped.
 */
#include "cli/name_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "framework/utf8_path.h"

namespace quorvel::cli {

namespace {

struct NamedEscape {
    char byte;
    char letter;
};

constexpr std::array<NamedEscape, 7> kNamedEscapes{{
    {'\a', 'a'},
    {'\b', 'b'},
    {'\t', 't'},
    {'\n', 'n'},
    {'\v', 'v'},
    {'\f', 'f'},
    {'\r', 'r'},
}};

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;  // C1 controls U+0080 to U+009F, encoded C2 80 to C2 9F
constexpr unsigned char kLastC1 = 0x9F;
constexpr unsigned char kC1Lead = 0xC2;

// The length of the well-formed UTF-8 sequence at the start of text, 0 when it is none.
std::size_t SequenceLength(std::string_view text) {
    // Reads the first byte unchecked, so text must not be empty; the loops in NameText see to
    // that.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 are left out as lead bytes because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode's range.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes E0 80 AF decode to 0x2F, which is below the 0x800 that three bytes must reach, so
    // they are refused.
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == kDelete; }

// Whether the well-formed sequence of length bytes at text is a character to escape.
bool NeedsEscape(std::string_view text, std::size_t length) {
    // Length 0 marks a byte that is not valid UTF-8.
    if (length == 0) return true;
    if (length == 1) return IsControl(static_cast<unsigned char>(text[0]));
    const auto second = static_cast<unsigned char>(text[1]);
    return length == 2 && static_cast<unsigned char>(text[0]) == kC1Lead && second >= kFirstC1 &&
           second <= kLastC1;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    for (const NamedEscape& e : kNamedEscapes)
        if (static_cast<unsigned char>(e.byte) == byte) {
            out += '\\';
            out += e.letter;
            return;
        }
    // Always three octal digits, so that a digit following in the name is not read as part of the
    // escape. ESC, 0x1B, becomes \033.
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string NameText(std::string_view name) {
    bool plain = true;
    for (std::size_t at = 0; at < name.size() && plain;) {
        const std::size_t length = SequenceLength(name.substr(at));
        plain = !NeedsEscape(name.substr(at), length);
        // An invalid byte adds 0 here, but it has also cleared plain, which ends the loop.
        at += length;
    }
    if (plain) return std::string(name);

    std::string out = "$'";
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = SequenceLength(name.substr(at));
        if (NeedsEscape(name.substr(at), length)) {
            // An invalid byte has length 0 and is taken as one byte, or the loop would never
            // advance. A C1 character has both its bytes escaped: U+009B becomes \302\233.
            const std::size_t bytes = std::max<std::size_t>(length, 1);
            for (std::size_t i = 0; i < bytes; ++i)
                AppendEscaped(out, static_cast<unsigned char>(name[at + i]));
            at += bytes;
            continue;
        }
        // Only the quoted form needs this; in a name printed unchanged, backslashes and quotes
        // stay as they are.
        if (name[at] == '\\' || name[at] == '\'') out += '\\';
        out.append(name.substr(at, length));
        at += length;
    }
    return out + "'";
}

std::string NameText(const std::filesystem::path& name) {
    return NameText(std::string_view(Utf8Text(name)));
}

}  // namespace quorvel::cli
