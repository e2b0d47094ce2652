// The satellites and transponders that receivers and their tools publish in one open XML
// form, satellites.xml:
//
//   <satellites>
//     <sat name="Turksat 3A/4A (42.0E)" flags="0" position="420">
//       <transponder frequency="11054000" symbol_rate="30000000" polarization="0" .../>
//     </sat>
//   </satellites>
//
// Other attributes and elements may appear and are passed over.
#pragma once

#include "os/File.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlek::fill {

// The values of satellites.xml's polarization attribute.
enum class ListedPolarisation { Horizontal = 0, Vertical = 1, CircularLeft = 2, CircularRight = 3 };

struct ListedTransponder {
    std::int64_t frequency = 0;  // kHz
    std::int64_t symbolRate = 0; // symbols per second
    std::int64_t polarisation = 0;
    int line = 0;
};

struct ListedSatellite {
    std::u16string name;
    std::int64_t position = 0; // tenths of a degree, east positive
    std::vector<ListedTransponder> transponders;
    int line = 0;
};

struct TransponderList {
    std::vector<ListedSatellite> satellites;
    // Read through a ListFilter: the positions of satellites passed over that name the nearest
    // ones where none lies near a position asked for.
    std::vector<std::int64_t> otherPositions;
};

// The satellites a reader keeps: those within 0.2 degrees (kSamePositionWithin) of a position
// of `near`; of the others only the positions that are the two nearest to one of `near`. The
// file is read through either way, and a fault anywhere in it is still a fault.
struct ListFilter {
    std::vector<std::int64_t> near;
};

// what() names the line and the fault: "line 7: transponder without symbol_rate"; a fault of
// the whole file (its size) has no line.
class ListError : public std::runtime_error {
public:
    ListError(int line, const std::string& problem)
        : std::runtime_error("line " + std::to_string(line) + ": " + problem), line_(line) {}
    explicit ListError(const std::string& problem) : std::runtime_error(problem) {}
    int Line() const { return line_; }

private:
    int line_ = 0;
};

// The largest list read: many times the largest published one (about 7 MB with 400
// satellites), and a bound on the memory a file from elsewhere takes.
inline constexpr std::uint64_t kMaxListBytes = std::uint64_t{64} << 20;

// Reads a whole list, or with `filter` the satellites it keeps; the first fault (not XML, not a
// list, an attribute missing or not a whole number, a DTD that declares entities, nesting
// deeper than any list's) throws ListError: a list is used whole or not at all.
TransponderList ReadTransponderList(std::span<const std::uint8_t> bytes,
                                    const ListFilter* filter = nullptr);

// The same from a file, read as a stream a piece at a time: what it keeps is all the memory
// it takes. A file that cannot be read throws os::FileError, one larger than kMaxListBytes
// ListError.
TransponderList ReadTransponderListFile(os::FileSystem& fs, const std::string& path,
                                        const ListFilter* filter = nullptr);

} // namespace vorlek::fill
