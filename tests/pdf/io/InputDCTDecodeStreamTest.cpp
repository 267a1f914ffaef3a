/*
 * Tests the DCT decode input stream by building smooth test images, compressing them through the
 * libjpeg helper and decoding them back. The results are compared by size and by largest
 * per-sample difference. Other tests cut, scramble or stall the source, or patch the frame header,
 * and check the logged lines and that reads stop at zero bytes. Every decode calls
 * InitializeDecodingState before reading. Decode can split both the output reads and the source
 * chunks, so the same image can be fed in small, uneven steps.
 */
#include "pdf/io/InputDCTDecodeStream.h"

#include "FilterTestSupport.h"

#include "pdf/support/JPEGTestSupport.h"

#include <cstdlib>

using namespace filtertest;

namespace {

// Smooth content, so that lossy compression stays close to the source.
Bytes MakeImage(int inWidth, int inHeight, int inComponents)
{
    // The size is computed in size_t before multiplying. Samples are interleaved row by row at (y
    // * width + x) * components + c.
    Bytes pixels(static_cast<size_t>(inWidth) * inHeight * inComponents);
    // Worked value: in an 8x8 gray image, pixel (7, 7) gets 40 + 1050 / 9 + 350 / 9 = 40 + 116 +
    // 38 = 194.
    for (int y = 0; y < inHeight; ++y)
        for (int x = 0; x < inWidth; ++x)
            for (int c = 0; c < inComponents; ++c)
                pixels[(static_cast<size_t>(y) * inWidth + x) * inComponents + c] =
                    static_cast<Byte>(40 + (x * 150) / (inWidth + 1) + (y * 50) / (inHeight + 1) + c * 10);
    return pixels;
}

// Compresses with libjpeg; inScans, when given, is the progressive scan script to use.
Bytes Compress(const Bytes& inPixels, int inWidth, int inHeight, int inComponents, bool inProgressive = false,
               const std::vector<jpeg_scan_info>* inScans = nullptr)
{
    // The scan script is passed straight to CompressJPEG, apart from the recipe.
    JPEGTestSupport::JPEGRecipe recipe;
    recipe.mWidth = inWidth;
    recipe.mHeight = inHeight;
    recipe.mComponents = inComponents;
    recipe.mProgressive = inProgressive;
    return ToBytes(JPEGTestSupport::CompressJPEG(recipe, inPixels, inScans));
}

// inPieceSize sets how many bytes each Read asks for. inSourceChunk is handed to the reader and
// defaults to the largest size_t value.
Bytes Decode(const Bytes& inJpeg, size_t inPieceSize = 4096, size_t inSourceChunk = static_cast<size_t>(-1))
{
    InputDCTDecodeStream decoder(new OwnedBytesReader(inJpeg, inSourceChunk));
    EXPECT_EQ(decoder.InitializeDecodingState(), eSuccess);
    return ReadAll(decoder, inPieceSize);
}

// Only the common prefix is compared, so callers check sizes separately before trusting this
// number.
int LargestDifference(const Bytes& inA, const Bytes& inB)
{
    int largest = 0;
    for (size_t i = 0; i < inA.size() && i < inB.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(inA[i]) - static_cast<int>(inB[i])));
    return largest;
}

// The loops cover 2 component counts × 2 modes × 6 sizes, which is 24 cases. Sizes such as 1x1,
// 17x9 and 257x3 leave partial 8x8 blocks at the edges. The second Decode, with 5-byte reads over
// 7-byte source chunks, must match byte for byte, so output cannot depend on how input or output
// is split.
TEST(InputDCTDecodeStream, DecodesGrayAndColourImagesOfAnySize)
{
    const int sizes[][2] = {{1, 1}, {8, 8}, {17, 9}, {33, 100}, {257, 3}, {64, 48}};
    for (int components : {1, 3})
        for (bool progressive : {false, true})
            for (const auto& size : sizes) {
                SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " components " +
                             std::to_string(components) + (progressive ? " progressive" : ""));
                Bytes pixels = MakeImage(size[0], size[1], components);
                Bytes jpeg = Compress(pixels, size[0], size[1], components, progressive);
                Bytes decoded = Decode(jpeg);
                ASSERT_EQ(decoded.size(), pixels.size());
                EXPECT_LE(LargestDifference(decoded, pixels), 12);
                EXPECT_EQ(Decode(jpeg, 5, 7), decoded);
            }
}

// Trace: 20 × 10 × 3 is 600 bytes. After reading 599, one byte remains, so ReadToEnd fails. The
// next Read returns 1, and the one after returns 0. Only the first ReadToEnd after the end
// succeeds; a repeat fails.
TEST(InputDCTDecodeStream, ReportsTheEndOnlyAfterTheLastRow)
{
    Bytes pixels = MakeImage(20, 10, 3);
    InputDCTDecodeStream decoder(new OwnedBytesReader(Compress(pixels, 20, 10, 3)));
    ASSERT_EQ(decoder.InitializeDecodingState(), eSuccess);
    Bytes buffer(pixels.size());
    EXPECT_TRUE(decoder.HasMoreBytes());
    EXPECT_EQ(decoder.Read(buffer.data(), buffer.size() - 1), buffer.size() - 1);
    EXPECT_TRUE(decoder.HasMoreBytes());
    EXPECT_EQ(decoder.ReadToEnd(), eFailure); // a row is left
    EXPECT_EQ(decoder.Read(buffer.data(), buffer.size()), 1u);
    EXPECT_FALSE(decoder.HasMoreBytes());
    EXPECT_EQ(decoder.Read(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(decoder.ReadToEnd(), eSuccess);
    EXPECT_EQ(decoder.ReadToEnd(), eFailure);
    EXPECT_FALSE(decoder.HasWarnings());
}

TEST(InputDCTDecodeStream, DataCutShortStillDecodesToTheWholeImage)
{
    Bytes pixels = MakeImage(100, 80, 3);
    Bytes jpeg = Compress(pixels, 100, 80, 3);
    // The search for the first start-of-scan marker begins past the 2-byte start-of-image marker.
    size_t scanStart = 0;
    for (size_t i = 2; i + 1 < jpeg.size() && scanStart == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            scanStart = i;
    ASSERT_GT(scanStart, 0u);
    // The first cut drops only the 2-byte end marker. The others cut the scan data in the last 100
    // bytes, halfway through, and 20 bytes into it.
    for (size_t keep : {jpeg.size() - 2, jpeg.size() - 100, scanStart + (jpeg.size() - scanStart) / 2, scanStart + 20}) {
        LogCapture log;
        Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep));
        Bytes decoded = Decode(cut);
        EXPECT_EQ(decoded.size(), pixels.size()) << keep;
        // The missing end reads as an end-of-image marker; libjpeg warns about the short scan.
        if (keep < jpeg.size() - 2) {
            EXPECT_TRUE(log.Contains("KestrinJPGOutputMessage, error from jpg library: Corrupt JPEG data")) << log.Text();
        }
        EXPECT_FALSE(log.Contains("caught exception")) << log.Text();
    }
    // The same data, cut at the very end of the first rows, decodes those rows as they were.
    Bytes whole = Decode(jpeg);
    Bytes cut = Decode(Bytes(jpeg.begin(), jpeg.end() - 2));
    EXPECT_EQ(cut, whole);
}

TEST(InputDCTDecodeStream, GarbageFailsCleanlyWithTheLogLine)
{
    {
        LogCapture log;
        // For random bytes, initialisation still succeeds; the failure appears at the first Read,
        // which returns 0 and ends the stream.
        InputDCTDecodeStream decoder(new OwnedBytesReader(PseudoRandomBytes(5000, 3)));
        ASSERT_EQ(decoder.InitializeDecodingState(), eSuccess);
        EXPECT_TRUE(decoder.HasMoreBytes());
        Byte buffer[64];
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0u);
        EXPECT_FALSE(decoder.HasMoreBytes());
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0u);
        EXPECT_TRUE(log.Contains("KestrinJPGOutputMessage, error from jpg library: Not a JPEG file"));
        EXPECT_TRUE(log.Contains("InputDCTDecodeStream::StartRead, caught exception in jpg decoding"));
    }
    {
        // An empty source reads as an end-of-image marker straight away.
        LogCapture log;
        EXPECT_EQ(Decode(Bytes{}), Bytes{});
        EXPECT_TRUE(log.Contains("InputDCTDecodeStream::StartRead, caught exception in jpg decoding"));
    }
    {
        // A sound header over damaged scan data, and damaged tables: nothing crashes, reads end.
        Bytes pixels = MakeImage(64, 64, 3);
        Bytes jpeg = Compress(pixels, 64, 64, 3);
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            LogCapture log;
            Bytes damaged = jpeg;
            Bytes noise = PseudoRandomBytes(damaged.size(), seed);
            // Damage starts at offset 2 + seed * 7 % 200, for example offset 9 for seed 1, so the
            // start-of-image marker survives. It then advances 1 to 60 bytes at a time by the
            // noise value. Only the decoded size is bounded, not its content.
            for (size_t i = 2 + seed * 7 % 200; i < damaged.size(); i += 1 + noise[i] % 60)
                damaged[i] = noise[i];
            Bytes decoded = Decode(damaged, 999);
            EXPECT_LE(decoded.size(), pixels.size());
        }
    }
    {
        // A source that stops yielding mid-scan while it claims more: read as the end of data.
        LogCapture log;
        Bytes jpeg = Compress(MakeImage(120, 90, 3), 120, 90, 3, true);
        jpeg.resize(jpeg.size() * 3 / 4);
        InputDCTDecodeStream decoder(new StallingReader(jpeg));
        ASSERT_EQ(decoder.InitializeDecodingState(), eSuccess);
        EXPECT_EQ(ReadAll(decoder).size(), 120u * 90u * 3u) << log.Text();
    }
}

// Patches the frame size in a start-of-frame marker (SOF0 or SOF2).
void SetFrameSize(Bytes& ioJpeg, int inWidth, int inHeight)
{
    // The loop bound keeps i + 8 inside the buffer. After the marker come a 2-byte length and a
    // 1-byte precision, then height and width, each as 2 big-endian bytes. For example, 60000 is
    // written as 0xEA then 0x60.
    for (size_t i = 2; i + 9 < ioJpeg.size(); ++i)
        if (ioJpeg[i] == 0xFF && (ioJpeg[i + 1] == 0xC0 || ioJpeg[i + 1] == 0xC2)) {
            ioJpeg[i + 5] = static_cast<Byte>(inHeight >> 8);
            ioJpeg[i + 6] = static_cast<Byte>(inHeight);
            ioJpeg[i + 7] = static_cast<Byte>(inWidth >> 8);
            ioJpeg[i + 8] = static_cast<Byte>(inWidth);
            return;
        }
    ADD_FAILURE() << "no frame marker";
}

TEST(InputDCTDecodeStream, HostileProgressiveDataIsRefusedWithinBounds)
{
    {
        // A small progressive file claiming 60000 x 60000 pixels would need gigabytes of
        // coefficient buffers.
        LogCapture log;
        Bytes jpeg = Compress(MakeImage(16, 16, 3), 16, 16, 3, true);
        SetFrameSize(jpeg, 60000, 60000);
        InputDCTDecodeStream decoder(new OwnedBytesReader(jpeg));
        ASSERT_EQ(decoder.InitializeDecodingState(), eSuccess);
        Byte buffer[64];
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0u);
        EXPECT_FALSE(decoder.HasMoreBytes());
        EXPECT_TRUE(log.Contains("KestrinJPGOutputMessage, error from jpg library: Backing store not supported")) << log.Text();
        EXPECT_TRUE(log.Contains("InputDCTDecodeStream::StartRead, caught exception in jpg decoding"));
    }
    {
        // Hundreds of successive-approximation scans, each a pass over the whole image.
        std::vector<jpeg_scan_info> scans;
        // Each entry is components in scan, component indexes, Ss, Se, Ah, Al. The first entry is
        // the DC scan.
        scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
        // For each of the 63 AC coefficients there is one first scan at Al 10, then ten
        // refinements that lower Al by one each. That makes 1 + 63 × 11 = 694 scans, which the
        // assertion requires to exceed kMaxProgressiveScans.
        for (int k = 1; k < 64; ++k) {
            scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 10});
            for (int al = 10; al > 0; --al)
                scans.push_back({1, {0, 0, 0, 0}, k, k, al, al - 1});
        }
        ASSERT_GT(scans.size(), static_cast<size_t>(InputDCTDecodeStream::kMaxProgressiveScans));
        LogCapture log;
        Bytes jpeg = Compress(MakeImage(16, 16, 1), 16, 16, 1, false, &scans);
        InputDCTDecodeStream decoder(new OwnedBytesReader(jpeg));
        ASSERT_EQ(decoder.InitializeDecodingState(), eSuccess);
        Byte buffer[64];
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0u);
        EXPECT_FALSE(decoder.HasMoreBytes());
        EXPECT_TRUE(log.Contains("KestrinJPGOutputMessage, error from jpg library: too many scans in progressive JPEG data"));
        EXPECT_TRUE(log.Contains("InputDCTDecodeStream::StartRead, caught exception in jpg decoding"));
    }
}

} // namespace
