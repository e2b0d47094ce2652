#pragma once

#include "support/MemoryFileSystem.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What a disk may hold after a power loss in the middle of a recorded run of file operations.
// A write (or truncation) is durable once its file was synced, a creation, removal or rename
// once the folder was; anything since may have reached the disk or not, in any combination,
// and a write that did may have been torn at a 512-byte sector: only its first sectors written,
// the rest as before (zeros where it extended the file).
namespace crash {

using testing::FileBytes;
using testing::FileOp;
using Files = std::map<std::string, FileBytes>;

inline constexpr std::size_t kSector = 512;

struct State {
    Files files;
    std::string how;                 // for the message when the state fails
    std::set<std::string> tornFiles; // files with a torn write
};

namespace detail {

inline std::size_t Sectors(const FileOp& op) {
    return (op.bytes.size() + kSector - 1) / kSector;
}

// `keep[i]` is how many sectors of write i reached the disk (all of them when absent).
inline Files Apply(const Files& before, const std::vector<FileOp>& log, std::size_t end,
                   const std::vector<bool>& landed,
                   const std::map<std::size_t, std::size_t>& keep) {
    Files f = before;
    for (std::size_t i = 0; i < end; ++i) {
        if (!landed[i])
            continue;
        const FileOp& op = log[i];
        switch (op.kind) {
        case FileOp::Write: {
            const auto it = f.find(op.path);
            if (it == f.end())
                break; // its file never reached the disk
            FileBytes& d = it->second;
            if (d.size() < op.offset + op.bytes.size())
                d.resize(op.offset + op.bytes.size(), 0);
            const auto k = keep.find(i);
            const std::size_t n =
                k == keep.end() ? op.bytes.size() : std::min(op.bytes.size(), k->second * kSector);
            std::copy_n(op.bytes.begin(), n, d.begin() + static_cast<std::ptrdiff_t>(op.offset));
            break;
        }
        case FileOp::Truncate:
            if (f.count(op.path))
                f[op.path].resize(op.offset, 0);
            break;
        case FileOp::Create:
            f[op.path] = {};
            break;
        case FileOp::Remove:
            f.erase(op.path);
            break;
        case FileOp::Rename:
            if (f.count(op.path)) {
                f[op.to] = f[op.path];
                f.erase(op.path);
            }
            break;
        default:
            break;
        }
    }
    return f;
}

inline std::size_t Hash(const Files& files, bool torn) {
    std::size_t h = torn;
    for (const auto& [path, bytes] : files) {
        h = h * 31 + std::hash<std::string>{}(path);
        h = h * 31 + std::hash<std::string_view>{}(std::string_view(
                         reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return h;
}

} // namespace detail

// Calls `visit` once for each distinct state (by its bytes); returns how many there were.
// Each state has at most one torn write, unless `exhaustive`: then every combination of tears
// of the writes that reached the disk.
inline std::size_t ForEachState(const Files& before, const std::vector<FileOp>& log,
                                bool exhaustive, const std::function<void(const State&)>& visit) {
    std::set<std::size_t> seen;
    std::size_t count = 0;
    for (std::size_t end = 0; end <= log.size(); ++end) {
        // Only just before a sync, or at the very end, is there more to lose than before.
        if (end < log.size() && log[end].kind != FileOp::Sync &&
            log[end].kind != FileOp::SyncFolder)
            continue;
        std::vector<bool> durable(end, false);
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < end; ++i) {
            const FileOp& op = log[i];
            if (op.kind == FileOp::Sync || op.kind == FileOp::SyncFolder)
                continue;
            const bool data = op.kind == FileOp::Write || op.kind == FileOp::Truncate;
            for (std::size_t j = i + 1; j < end && !durable[i]; ++j)
                durable[i] = data ? log[j].kind == FileOp::Sync && log[j].path == op.path
                                  : log[j].kind == FileOp::SyncFolder;
            if (!durable[i])
                pending.push_back(i);
        }
        for (std::size_t mask = 0; mask < (std::size_t{1} << pending.size()); ++mask) {
            std::vector<bool> landed = durable;
            std::vector<std::size_t> writes; // pending writes that landed: they may be torn
            for (std::size_t b = 0; b < pending.size(); ++b)
                if (mask & (std::size_t{1} << b)) {
                    landed[pending[b]] = true;
                    if (log[pending[b]].kind == FileOp::Write)
                        writes.push_back(pending[b]);
                }
            // Tear choices: whole (absent), or the first k sectors, k = 0 .. n-1.
            std::vector<std::map<std::size_t, std::size_t>> variants{{}};
            for (std::size_t w : writes) {
                const std::size_t n = detail::Sectors(log[w]);
                if (exhaustive) {
                    std::vector<std::map<std::size_t, std::size_t>> more;
                    for (const auto& v : variants)
                        for (std::size_t k = 0; k < n; ++k) {
                            auto torn = v;
                            torn[w] = k;
                            more.push_back(std::move(torn));
                        }
                    variants.insert(variants.end(), more.begin(), more.end());
                } else {
                    for (std::size_t k = 0; k < n; ++k)
                        variants.push_back({{w, k}});
                }
            }
            for (const auto& keep : variants) {
                State s;
                s.files = detail::Apply(before, log, end, landed, keep);
                for (const auto& [w, k] : keep)
                    s.tornFiles.insert(log[w].path);
                if (!seen.insert(detail::Hash(s.files, !s.tornFiles.empty())).second)
                    continue;
                s.how = "power lost before operation " + std::to_string(end) + " of " +
                        std::to_string(log.size()) + ", pending operations landed: mask " +
                        std::to_string(mask) + " of " + std::to_string(pending.size());
                for (const auto& [w, k] : keep)
                    s.how += ", write " + std::to_string(w) + " torn after " + std::to_string(k) +
                             " sectors";
                ++count;
                visit(s);
            }
        }
    }
    return count;
}

} // namespace crash
