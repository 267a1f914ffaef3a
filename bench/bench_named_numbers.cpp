// What an update's reading of the numbers a file names costs, shown beside what it is held to, in
// one run: the crop tool's engine on a file with 600,000 "stream" heads whose data never ends,
// outside the table (19 MB), against the crop of a file of the same size holding one comment;
// on a file with one object stream of 1,000,000 small objects (12 MB), against the merge of the
// same file (which reads none of them); on a page tree 10,000 levels deep, against the same pages
// in a flat tree. Each side runs as a child process, as the crop and merge windows' jobs run; the
// two take turns and their medians, spreads and peak memory are shown with the ratio. Every
// side's last output is checked (qpdf's check, the page count, every page's MediaBox read back by
// pdfinfo, the merged page's text by pdftotext) and a wrong one fails the benchmark.
// Run: build/bench/bench_named_numbers [runs]

#include "app/tools/crop/PDFCropper.h"
#include "app/tools/merge/PDFMerger.h"
#include "bench/BenchSupport.h"
#include "bench/OutputChecks.h"
#include "tests/pdf/support/ZlibData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace benchsupport;
using bench::RunChild;

namespace {

const std::string kContent = "BT /F1 24 Tf 72 700 Td (One) Tj ET";
const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string PageBody(int inParent, int inFont, int inContent)
{
    return "<< /Type /Page /Parent " + std::to_string(inParent) + " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
           std::to_string(inFont) + " 0 R >> >> /Contents " + std::to_string(inContent) + " 0 R >>";
}

// One page; after its content's object, bytes the table does not list: 600,000 stream heads
// whose Length no end keyword confirms, or a comment as long.
std::string WithUnlistedBytes(bool inHeads)
{
    std::string unlisted;
    for (int i = 0; i < 600000; ++i)
        unlisted += "99 0 obj\n<< /Length 10 >>\nstream\n";
    if (!inHeads)
        unlisted = "%" + std::string(unlisted.size() - 2, 'x') + "\n";
    parsertest::PdfBuilder builder;
    builder.Add("<< /Type /Catalog /Pages 2 0 R >>");
    builder.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Add(PageBody(2, 4, 5));
    builder.Add(kFont);
    builder.Add(parsertest::PdfBuilder::Stream(kContent) + "\nendobj\n" + unlisted);
    return builder.Build();
}

// One page in the file, and 1,000,000 small objects in one Flate object stream (46 MB decoded,
// more than the parser keeps), all listed by a cross-reference stream.
std::string WithLargeObjectStream()
{
    const int count = 1000000;
    const int firstInStream = 7;
    std::string offsets, objects;
    for (int i = 0; i < count; ++i) {
        offsets += std::to_string(firstInStream + i) + " " + std::to_string(objects.size()) + " ";
        objects += "<< /A " + std::to_string(i) + " /B " + std::to_string(i * 7919LL % 1000003) + " /C 1 >> ";
    }
    const std::string data = testsupport::Deflate(offsets + objects);
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", PageBody(2, 4, 5), kFont,
        parsertest::PdfBuilder::Stream(kContent),
        parsertest::PdfBuilder::Stream(data, " /Type /ObjStm /N " + std::to_string(count) + " /First " +
                                                 std::to_string(offsets.size()) + " /Filter /FlateDecode")};
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<long long> positions;
    for (size_t i = 0; i < bodies.size(); ++i) {
        positions.push_back(static_cast<long long>(out.size()));
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    // W [1 4 4]: object 0 free, 1 to 6 in the file, then the stream's objects, then this stream.
    const int xrefID = firstInStream + count;
    std::string rows;
    auto row = [&rows](int inType, unsigned long long inSecond, unsigned long long inThird) {
        rows += static_cast<char>(inType);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += static_cast<char>((inSecond >> shift) & 0xFF);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += static_cast<char>((inThird >> shift) & 0xFF);
    };
    row(0, 0, 65535);
    for (long long position : positions)
        row(1, static_cast<unsigned long long>(position), 0);
    for (int i = 0; i < count; ++i)
        row(2, 6, static_cast<unsigned long long>(i));
    row(1, out.size(), 0);
    const long long xref = static_cast<long long>(out.size());
    out += std::to_string(xrefID) + " 0 obj\n" +
           parsertest::PdfBuilder::Stream(testsupport::Deflate(rows), " /Type /XRef /W [1 4 4] /Size " +
                                                                          std::to_string(xrefID + 1) +
                                                                          " /Root 1 0 R /Filter /FlateDecode") +
           "\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// kPages pages under a chain of inLevels Pages nodes (the last holds them), or (1) one node.
const int kPages = 10;

std::string WithPageTree(int inLevels)
{
    parsertest::PdfBuilder builder;
    builder.Add("<< /Type /Catalog /Pages 2 0 R >>");
    const int firstPage = 2 + inLevels;
    const int font = firstPage + 2 * kPages;
    for (int level = 0; level < inLevels; ++level) {
        const int node = 2 + level;
        std::string kids;
        if (level + 1 < inLevels)
            kids = std::to_string(node + 1) + " 0 R";
        for (int page = 0; page < kPages && level + 1 == inLevels; ++page)
            kids += std::to_string(firstPage + 2 * page) + " 0 R ";
        builder.Add("<< /Type /Pages" + (level > 0 ? " /Parent " + std::to_string(node - 1) + " 0 R" : std::string()) +
                    " /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    }
    for (int page = 0; page < kPages; ++page) {
        builder.Add(PageBody(1 + inLevels, font, firstPage + 2 * page + 1));
        builder.Add(parsertest::PdfBuilder::Stream(kContent));
    }
    builder.Add(kFont);
    return builder.Build();
}

int Make(const std::string& inKind, const fs::path& inPath)
{
    const std::string bytes = inKind == "heads"     ? WithUnlistedBytes(true)
                              : inKind == "comment" ? WithUnlistedBytes(false)
                              : inKind == "objstm"  ? WithLargeObjectStream()
                              : inKind == "deep"    ? WithPageTree(10000)
                                                    : WithPageTree(1);
    return WriteFile(inPath, bytes) ? 0 : 1;
}

// Our sides, in the child: crop (source, output folder) as the crop window's job does it, 10/10/80/80
// percent of every page; merge (source, output file).
int Crop(char** argv)
{
    if (!bench::EmptyFolder(argv[3]))
        return 3;
    const QList<FailedFile> failed = PDFCropper().CropDocuments({QString::fromLocal8Bit(argv[2])}, 1, 10, 10, 80, 80,
                                                                QString::fromLocal8Bit(argv[3]), QStringLiteral("cropped"));
    for (const FailedFile& file : failed)
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.path), qPrintable(file.reason));
    return failed.isEmpty() ? 0 : 2;
}

int Merge(char** argv)
{
    const MergeResult result = PDFMerger().Merge({QString::fromLocal8Bit(argv[2])}, QString::fromLocal8Bit(argv[3]));
    for (const FailedFile& file : result.failedFiles)
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.path), qPrintable(file.reason));
    return result.written && result.failedFiles.isEmpty() ? 0 : 2;
}

const std::vector<double> kCropped = {61, 79, 551, 713};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make")
        return Make(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--crop")
        return Crop(argv);
    if (argc == 4 && std::string(argv[1]) == "--merge")
        return Merge(argv);
    const int runs = bench::RunCount(argc, argv, 1, 5);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / ("bench-named-numbers-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* kind : {"heads", "comment", "objstm", "deep", "flat"})
        bench::Prepare(std::string("making the ") + kind + " file",
                       {self, "--make", kind, (dir / (std::string(kind) + ".pdf")).string()}, dir);

    std::printf("The numbers a file names, read for an update: each side against what it is held to, %d runs each "
                "(seconds: median [min-max])\n",
                runs);
    bench::PrintLoad();
    bench::Failures failures;
    struct Side {
        const char* name;
        const char* mode; // --crop or --merge
        const char* source;
        int pages;
    };
    const struct {
        const char* title;
        Side sides[2];
    } pairs[] = {
        {"600,000 stream heads without end outside the table, against one comment as long",
         {{"crop, heads", "--crop", "heads", 1}, {"crop, comment", "--crop", "comment", 1}}},
        {"one object stream of 1,000,000 objects, crop against merge",
         {{"crop", "--crop", "objstm", 1}, {"merge", "--merge", "objstm", 1}}},
        {"10 pages under 10,000 levels of nodes, against the same pages under one",
         {{"crop, deep", "--crop", "deep", kPages}, {"crop, flat", "--crop", "flat", kPages}}},
    };
    for (const auto& pair : pairs) {
        std::printf("\n%s (%.1f MB and %.1f MB)\n", pair.title,
                    static_cast<double>(fs::file_size(dir / (std::string(pair.sides[0].source) + ".pdf"))) / 1048576.0,
                    static_cast<double>(fs::file_size(dir / (std::string(pair.sides[1].source) + ".pdf"))) / 1048576.0);
        std::printf("  %-15s %-26s %8s %6s\n", "side", "seconds: median [min-max]", "peak MB", "check");
        auto output = [&](size_t inSide, int inRound) {
            const std::string name = std::string(pair.sides[inSide].source) + "-" + (inSide ? "b" : "a") + "-" +
                                     std::to_string(inRound + 1);
            return std::string(pair.sides[inSide].mode) == "--crop" ? dir / name : dir / (name + ".pdf");
        };
        std::vector<fs::path> last(2);
        const std::vector<bench::SideRuns> sides = bench::Interleave(2, runs, [&](size_t inSide, int inRound) {
            last[inSide] = output(inSide, inRound);
            if (std::string(pair.sides[inSide].mode) == "--crop")
                fs::create_directories(last[inSide]);
            const bench::Measure measure =
                RunChild({self, pair.sides[inSide].mode, (dir / (std::string(pair.sides[inSide].source) + ".pdf")).string(),
                          last[inSide].string()});
            return measure;
        });
        for (size_t s = 0; s < 2; ++s) {
            const Side& side = pair.sides[s];
            const char* check = failures.Check(std::string(pair.title) + ", " + side.name, sides[s], [&]() {
                bench::PdfExpectation expected;
                expected.pages = side.pages;
                if (std::string(side.mode) == "--crop") {
                    expected.mediaBox = kCropped;
                    return bench::PdfProblem((last[s] / "cropped.pdf").string(), expected);
                }
                expected.pageTexts = [](int) { return std::vector<std::string>{"One"}; };
                return bench::PdfProblem(last[s].string(), expected);
            });
            std::printf("  %-15s %-26s %8.1f %6s\n", side.name, bench::Format(sides[s].Seconds()).c_str(),
                        sides[s].PeakKB() / 1024.0, check);
        }
        std::printf("  %s / %s (medians): %.2f times the time\n", pair.sides[0].name, pair.sides[1].name,
                    sides[0].Seconds().median / sides[1].Seconds().median);
        for (size_t s = 0; s < 2; ++s)
            for (int round = -1; round < std::max(runs, bench::kMinRuns); ++round)
                fs::remove_all(output(s, round));
    }

    // VELLORAN_BENCH_KEEP keeps the sources for profiling.
    if (std::getenv("VELLORAN_BENCH_KEEP"))
        std::printf("\nfiles kept in %s\n", dir.string().c_str());
    else
        fs::remove_all(dir);
    return failures.ExitStatus();
}
