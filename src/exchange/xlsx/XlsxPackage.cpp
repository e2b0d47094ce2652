// A workbook's parts, found as a spreadsheet finds them: the package's relationships name the
// workbook, the workbook names its sheets, and its relationships say which part holds the first
// one and which the shared strings.
#include "XlsxPackage.h"

#include "ImportLimits.h"
#include "Xlsx.h"
#include "XmlPull.h"

#include <map>

namespace vorlek::xlsx {
namespace {

// Caps on the bytes XmlPull reads from one part: 1 MiB for the workbook and the relationship
// parts.
constexpr std::size_t kMaxPartBytes = 1u << 20; // the workbook, the relationships
constexpr std::size_t kMaxSharedStringsBytes = 8u << 20;
// At most one shared text for each cell an import could read.
constexpr std::size_t kMaxSharedStrings = store::kMaxImportRows * store::kMaxImportColumns;

struct Relationship {
    std::string type;
    std::string target; // a part name, resolved
};

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", while a top-level part or "" gives "".
std::string FolderOf(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a part name: absolute ("/xl/...") or relative to the source's
// folder, with "." and ".." taken away.
std::string Resolve(const std::string& folder, const std::string& target) {
    // "xl/" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/sharedStrings.xml"
    // gives "xl/sharedStrings.xml", and "xl/" with "../docProps/app.xml" gives "docProps/app.xml".
    // A ".." at the top is dropped rather than leaving the archive.
    const std::string path = target.starts_with('/') ? target.substr(1) : folder + target;
    std::vector<std::string> segments;
    std::size_t from = 0;
    // Uses <= so the segment after the last slash is taken too; empty segments from doubled or
    // trailing slashes are skipped.
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, to - from);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = to + 1;
    }
    std::string resolved;
    for (const std::string& s : segments)
        resolved += (resolved.empty() ? "" : "/") + s;
    return resolved;
}

std::map<std::string, Relationship> RelationshipsOf(ZipArchive& zip, const std::string& part) {
    // The .rels part lies beside its part in _rels: "xl/workbook.xml" reads
    // "xl/_rels/workbook.xml.rels", and "" reads the package's "_rels/.rels".
    const std::string rels =
        FolderOf(part) + "_rels/" + part.substr(FolderOf(part).size()) + ".rels";
    std::map<std::string, Relationship> found;
    // A missing .rels part means no relationships, not a fault.
    if (!zip.Has(rels))
        return found;
    XmlPull x(zip, rels, kMaxPartBytes);
    while (x.Next()) {
        // External targets name no part of the archive and are left out; a repeated Id keeps the
        // last one.
        if (x.IsStart("Relationship") && x.Attribute("TargetMode") != "External")
            found[x.Attribute("Id")] = {x.Attribute("Type"),
                                        Resolve(FolderOf(part), x.Attribute("Target"))};
    }
    return found;
}

const Relationship* OfType(const std::map<std::string, Relationship>& rels,
                           std::string_view typeEnd) {
    // The map iterates in Id order, so when several relationships match, the one with the smallest
    // Id wins.
    for (const auto& [id, rel] : rels) {
        if (rel.type.ends_with(typeEnd))
            return &rel;
    }
    return nullptr;
}

std::string WorkbookPart(ZipArchive& zip) {
    const auto package = RelationshipsOf(zip, "");
    // A package without the officeDocument relationship is still read from the usual workbook
    // place. An archive with content.xml and mimetype is named as an OpenDocument spreadsheet.
    if (const Relationship* doc = OfType(package, "/officeDocument"))
        return doc->target;
    if (zip.Has("xl/workbook.xml"))
        return "xl/workbook.xml";
    if (zip.Has("content.xml") && zip.Has("mimetype"))
        throw XlsxError("it is an OpenDocument spreadsheet (.ods), not an .xlsx; save it as "
                        "Excel 2007-365 (.xlsx)");
    throw XlsxError("it is a zip archive but not an .xlsx workbook");
}

// The first <sheet> of the workbook, by the workbook's order of tabs.
FirstSheet FirstSheetOf(ZipArchive& zip, const std::string& workbook,
                        const std::map<std::string, Relationship>& rels) {
    XmlPull x(zip, workbook, kMaxPartBytes);
    while (x.Next()) {
        if (!x.IsStart("sheet"))
            continue;
        // Only the first sheet element is looked at, and its relationship id must be one of the
        // workbook's relationships.
        const auto rel = rels.find(x.RelationshipId());
        if (rel == rels.end())
            throw XlsxError(workbook + " names a first sheet that the workbook does not hold");
        // The shared strings are left empty here; FindFirstSheet fills them.
        return {x.Attribute("name"), rel->second.target, {}};
    }
    throw XlsxError("the workbook has no sheet");
}

std::vector<std::string> SharedStrings(ZipArchive& zip, const Relationship* part) {
    std::vector<std::string> strings;
    // A workbook without a shared-strings relationship yields no shared texts.
    if (!part)
        return strings;
    XmlPull x(zip, part->target, kMaxSharedStringsBytes);
    while (x.Next()) {
        if (!x.IsStart("si"))
            continue;
        // Checked before adding, so exactly kMaxSharedStrings texts are allowed and one more
        // throws.
        if (strings.size() == kMaxSharedStrings)
            throw XlsxError(part->target + " holds more than " + std::to_string(kMaxSharedStrings) +
                            " texts");
        strings.push_back(x.Text(true, kMaxCellChars));
    }
    return strings;
}

} // namespace

// In order: the workbook, its relationships, the first sheet, then the shared strings found
// through the same relationships.
FirstSheet FindFirstSheet(ZipArchive& zip) {
    const std::string workbook = WorkbookPart(zip);
    const auto rels = RelationshipsOf(zip, workbook);
    FirstSheet first = FirstSheetOf(zip, workbook, rels);
    first.sharedStrings = SharedStrings(zip, OfType(rels, "/sharedStrings"));
    return first;
}

} // namespace vorlek::xlsx
