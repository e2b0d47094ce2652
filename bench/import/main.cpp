// The import as a user runs it: the whole transponder list edited and imported from CSV and from
// .xlsx, and hostile files refused - each a vorlek-db process, timed, with its peak memory.
#include "support/ZipFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Set in main before the first Run, which puts it first in every child's argument list.
QString tool;

struct Measured {
    // Wall-clock milliseconds, the child's peak resident size from ru_maxrss, and its exit code,
    // or -1 when it did not exit normally.
    double ms = 0;
    long peakKiB = 0;
    int status = -1;
};

// One run of vorlek-db, its output thrown away.
Measured Run(const QStringList& args) {
    // The strings are owned here so that the char pointers handed to execv stay valid until the
    // exec; execv does no PATH lookup, so tool must be a full path.
    std::vector<std::string> owned{tool.toStdString()};
    for (const QString& a : args)
        owned.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr); // or the child's redirection writes this process's buffer again
    QElapsedTimer clock;
    clock.start();
    // The child sends both outputs to /dev/null before the exec and exits with 127 if the exec
    // fails.
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of that one child, so the peak measured is the child's alone.
    wait4(pid, &status, 0, &usage);
    return {clock.nsecsElapsed() / 1e6, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The median of `runs` imports, each into a fresh copy of `db`.
Measured Median(const QString& db, const QString& scratch, const QStringList& importArgs,
                int runs) {
    std::vector<Measured> all;
    for (int i = 0; i < runs; ++i) {
        // Each run starts from the same untouched copy of db, so a written import never sees the
        // previous run's changes; the copy is given owner read and write permissions.
        QFile::remove(scratch);
        QFile::copy(db, scratch);
        QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner);
        all.push_back(Run(QStringList{"import"} + importArgs));
    }
    // The runs are sorted by time and the middle one is returned whole, so its peak and status
    // belong to that run: with 5 runs, the third fastest.
    std::sort(all.begin(), all.end(),
              [](const Measured& a, const Measured& b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

void Report(const char* what, const Measured& m) {
    std::printf("%-48s %8.1f ms %8ld KiB  exit %d\n", what, m.ms, m.peakKiB, m.status);
}

// The header is skipped, and only lines of exactly six comma-separated fields are renamed; n
// counts lines from 1 after the increment, so the first data row becomes "Kanal 2". Empty lines,
// the one after the final newline among them, are dropped.
QByteArray RenamedAll(const QByteArray& csv) {
    QByteArray edited;
    int n = 0;
    for (const QByteArray& line : csv.split('\n')) {
        QList<QByteArray> fields = line.split(',');
        if (n++ > 0 && fields.size() == 6)
            fields[2] = "Kanal " + QByteArray::number(n);
        if (!line.isEmpty())
            edited += fields.join(',') + "\n";
    }
    return edited;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A minimal workbook: one sheet whose relation points to worksheets/sheet1.xml, so each sheet
// given here must carry that entry name.
std::vector<testing::ZipEntry> Workbook(testing::ZipEntry sheet) {
    return {{"xl/workbook.xml",
             "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets>"
             "</workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" "
             "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            std::move(sheet)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tool = QCoreApplication::applicationDirPath() + "/vorlek-db";
    const int runs = 5;
    QTemporaryDir dir;
    const QString db = dir.filePath("base.mdb"), scratch = dir.filePath("scratch.mdb");
    Run({"create", db});

    // The export is captured from standard output to become the CSV that is edited.
    QProcess exported;
    exported.start(tool, {"export", db, "T_TPList"});
    exported.waitForFinished();
    const QString csv = dir.filePath("edited.csv"), xlsx = dir.filePath("edited.xlsx");
    WriteFile(csv, RenamedAll(exported.readAllStandardOutput()));
    // The edited CSV is imported into a copy and exported again as .xlsx, so both formats carry
    // the same renamed names and their timings compare like for like.
    const QString edited = dir.filePath("edited.mdb");
    QFile::copy(db, edited);
    Run({"import", edited, "T_TPList", csv});
    Run({"export", edited, "T_TPList", "-o", xlsx});

    std::printf("vorlek-db import, 256 transponder names changed (median of %d)\n", runs);
    Report("CSV, --dry-run", Median(db, scratch, {"--dry-run", scratch, "T_TPList", csv}, runs));
    Report("CSV, written", Median(db, scratch, {scratch, "T_TPList", csv}, runs));
    Report(".xlsx, --dry-run", Median(db, scratch, {"--dry-run", scratch, "T_TPList", xlsx}, runs));
    Report(".xlsx, written", Median(db, scratch, {scratch, "T_TPList", xlsx}, runs));

    std::printf("\nhostile files, refused\n");
    const std::string sheetHead = "<worksheet><sheetData>", sheetTail = "</sheetData></worksheet>";
    std::string emptyRows;
    // Grows six bytes at a time to 1,048,578 bytes, which the zip bomb's label counts as 1 MiB
    // repeated 1024 times.
    while (emptyRows.size() < (1 << 20))
        emptyRows += "<row/>";
    const struct {
        const char* what;
        testing::ZipEntry sheet;
    } hostile[] = {
        {".xlsx, a million rows",
         {"xl/worksheets/sheet1.xml", sheetHead,
          "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>", 1000000,
          sheetTail}},
        {".xlsx, 1 GiB of empty rows (a zip bomb)",
         {"xl/worksheets/sheet1.xml", sheetHead, emptyRows, 1024, sheetTail}},
        {".xlsx, one text of 1 GiB",
         {"xl/worksheets/sheet1.xml", sheetHead + "<row><c t=\"inlineStr\"><is><t>",
          std::string(1 << 20, 'a'), 1024, "</t></is></c></row>" + sheetTail}},
        {".xlsx, 100,000 levels of nesting",
         {"xl/worksheets/sheet1.xml", sheetHead, "<a>", 100000, ""}},
    };
    // Every hostile workbook reuses one path and is only tried with --dry-run into T_SatList; the
    // report shows its exit code and the peak memory reached before refusal.
    for (const auto& h : hostile) {
        const QString path = dir.filePath("hostile.xlsx");
        QFile::remove(path);
        testing::WriteZip(path.toStdString(), Workbook(h.sheet));
        Report(h.what, Run({"import", "--dry-run", db, "T_SatList", path}));
    }
    QByteArray lines = "ID,Descr\n";
    // Four bytes a line after the header, some 3.9 million lines until the buffer passes 15 MiB.
    while (lines.size() < (15 << 20))
        lines += "1,x\n";
    WriteFile(dir.filePath("hostile.csv"), lines);
    Report("CSV, 15 MiB of lines",
           Run({"import", "--dry-run", db, "T_SatList", dir.filePath("hostile.csv")}));
    return 0;
}
