// Zip archives made in a test or a benchmark, for the .xlsx reader: small workbooks written by
// hand, and hostile ones whose parts are far larger than the archive.
#pragma once

#include <minizip/zip.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing {

// One part of an archive, written as head, then body `repeat` times, then tail, so a part of many
// megabytes needs only a short body held in memory.
struct ZipEntry {
    std::string name;
    std::string head;
    std::string body = {}; // written `repeat` times between head and tail
    std::size_t repeat = 0;
    std::string tail = {};
};

// Throws std::runtime_error when minizip fails.
inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    // Every minizip call goes through check, so the first failing step throws with the archive's
    // path and no later step is tried.
    const auto check = [&](bool ok) {
        if (!ok)
            throw std::runtime_error("cannot write the zip archive " + path);
    };
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    check(zip != nullptr);
    for (const ZipEntry& e : entries) {
        // Each part is deflated at the fastest level, and the final argument 1 asks for zip64
        // records, which a part whose unpacked size passes 4 GiB needs.
        check(zipOpenNewFileInZip64(zip, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_BEST_SPEED, 1) == ZIP_OK);
        // Empty pieces are skipped. Each piece's length is cast to unsigned, so one string must
        // stay under 4 GiB; large parts come from repeat.
        const auto put = [&](const std::string& s) {
            if (!s.empty())
                check(zipWriteInFileInZip(zip, s.data(), static_cast<unsigned>(s.size())) ==
                      ZIP_OK);
        };
        put(e.head);
        // A repeated body deflates to little, which is how a part grows far beyond the archive: a
        // 1 KiB body repeated 1,000,000 times unpacks to about 1 GB.
        for (std::size_t i = 0; i < e.repeat; ++i)
            put(e.body);
        put(e.tail);
        check(zipCloseFileInZip(zip) == ZIP_OK);
    }
    check(zipClose(zip, nullptr) == ZIP_OK);
}

// Liste is tied to rId1 and Other to rId2; kWorkbookRels maps those ids to the worksheet parts.
inline const char* kWorkbookXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Liste\" sheetId=\"1\" r:id=\"rId1\"/>"
    "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";

// The targets take three forms the reader must resolve against xl/: an absolute /xl/ path, a plain
// relative one, and one with ./ and ../ segments that still ends at xl/sharedStrings.xml.
inline const char* kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"/xl/worksheets/first.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/other.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/sharedStrings\" Target=\"./strings/../sharedStrings.xml\"/>"
    "</Relationships>";

inline std::string SheetXml(const std::string& sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

inline std::string SharedStringsXml(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

// A workbook whose first sheet (by the workbook's order, not the part's name) holds
// `sheetData`, with the shared strings `sharedItems` (<si> elements).
inline std::vector<ZipEntry> Workbook(const std::string& sheetData,
                                      const std::string& sharedItems = "") {
    // The archive lists other.xml, whose one cell reads no, before first.xml, so a reader that
    // takes the first worksheet part it meets, instead of following rId1, reads the wrong sheet.
    return {{"xl/workbook.xml", kWorkbookXml},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/other.xml", SheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>no"
                                                 "</t></is></c></row>")},
            {"xl/worksheets/first.xml", SheetXml(sheetData)},
            {"xl/sharedStrings.xml", SharedStringsXml(sharedItems)}};
}

} // namespace testing
