// A fuzz input read as a program of choices: bytes, numbers and texts, in the order a target
// asks for them. Past the end every choice is 0 and every text empty, so any bytes are a whole
// program, and a mutation of one choice leaves the others where they were.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    bool AtEnd() const { return bytes_.empty(); }

    std::uint8_t Byte() {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    // One of `count` (at least 1) options.
    std::size_t Choose(std::size_t count) { return Byte() % count; }
    bool Flag() { return (Byte() & 1) != 0; }
    // Big-endian, so that a seed written by hand reads as it looks.
    std::uint32_t Number32() {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n = n << 8 | Byte();
        return n;
    }
    // The bytes up to the next NUL (which is consumed) or the end, at most `max` of them.
    std::string Text(std::size_t max = 4096) {
        const std::size_t nul = bytes_.find('\0');
        const std::size_t length = std::min({nul, bytes_.size(), max});
        std::string text(bytes_.substr(0, length));
        bytes_.remove_prefix(std::min(bytes_.size(), length + (length == nul ? 1 : 0)));
        return text;
    }
    // The next `n` bytes, or as many as are left.
    std::string Take(std::size_t n) {
        std::string taken(bytes_.substr(0, n));
        bytes_.remove_prefix(taken.size());
        return taken;
    }
    std::string_view Rest() {
        const std::string_view rest = bytes_;
        bytes_ = {};
        return rest;
    }

private:
    std::string_view bytes_;
};

} // namespace fuzzing
