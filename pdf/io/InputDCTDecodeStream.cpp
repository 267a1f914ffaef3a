/*
 * Decodes JPEG data through libjpeg, feeding it from the owned IByteReader through a custom source
 * manager and handing out the decoded rows as a plain byte stream. Every libjpeg call runs inside
 * RunGuarded: the error and progress hooks longjmp back to its setjmp, and RunOrThrow turns that
 * into a KestrinJPGException that each member catches, logs and makes final through mFailed.
 * InitializeDecodingState creates the decompressor. The first Read reads the header and starts
 * decoding. Read then pulls up to rec_outbuf_height rows at a time into the rows buffer and copies
 * them out across calls, and ReadToEnd finishes the image once every row has been taken.
 */
#include "pdf/io/InputDCTDecodeStream.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/KestrinJPGException.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// Bytes asked of the source per refill, and also the size of the source buffer allocated in
// CreateDecompressor.
constexpr size_t kSourceBufferSize = 4096;

// pub is the first member because libjpeg hands back only the jpeg_error_mgr pointer, and the
// hooks cast that pointer to this struct to reach landing.
struct KestrinJPGErrorManager {
    jpeg_error_mgr pub;
    jmp_buf landing;
};

// The same layout rule applies here: inInfo->src points at pub, which is cast back to reach the
// stream, the buffer and the endedEarly flag.
struct KestrinJPGSourceManager {
    jpeg_source_mgr pub;
    IByteReader* stream;
    JOCTET* buffer;
    bool endedEarly;
};

void OutputMessageHook(j_common_ptr inInfo)
{
    char text[JMSG_LENGTH_MAX];
    (*inInfo->err->format_message)(inInfo, text);
    KestrinJPGOutputMessage(text);
}

// libjpeg's fatal errors must not unwind through its C frames as an exception; control goes
// back to the guarded call with longjmp, and the C++ side takes it from there.
void ErrorExitHook(j_common_ptr inInfo)
{
    (*inInfo->err->output_message)(inInfo);
    // output_message runs first, so the fatal text reaches the trace log through OutputMessageHook
    // before control jumps back to RunGuarded.
    longjmp(reinterpret_cast<KestrinJPGErrorManager*>(inInfo->err)->landing, 1);
}

void ProgressHook(j_common_ptr inInfo)
{
    if (!inInfo->is_decompressor)
        return;
    j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(inInfo);
    // A crafted progressive file can hold thousands of tiny scans, each a pass over the image.
    if (info->input_scan_number > InputDCTDecodeStream::kMaxProgressiveScans) {
        KestrinJPGOutputMessage("too many scans in progressive JPEG data");
        longjmp(reinterpret_cast<KestrinJPGErrorManager*>(inInfo->err)->landing, 1);
    }
}

// libjpeg requires these callbacks, but nothing needs them: the buffer lives in libjpeg's
// permanent pool.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr inInfo)
{
    KestrinJPGSourceManager* source = reinterpret_cast<KestrinJPGSourceManager*>(inInfo->src);
    size_t got = 0;
    try {
        if (source->stream->HasMoreBytes())
            got = source->stream->Read(source->buffer, kSourceBufferSize);
    } catch (...) {
        // Nothing may unwind through libjpeg; a source that throws has simply ended.
        got = 0;
    }
    // A reader that reports more bytes than were asked for is treated as ended, so bytes_in_buffer
    // never exceeds the buffer.
    if (got == 0 || got > kSourceBufferSize) {
        // The data ended early: supply an end-of-image marker, so what was read still decodes.
        source->endedEarly = true;
        // After a cut, libjpeg meets FF D9 and ends the image. Because this function always
        // returns TRUE, libjpeg never suspends, and ReadNextRows relies on that.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr inInfo, long inCount)
{
    if (inCount <= 0)
        return;
    jpeg_source_mgr* source = inInfo->src;
    // Each refill replaces the whole buffer. Past the end of the data, each refill gives the two
    // marker bytes, so the loop still ends after a bounded number of refills.
    while (inCount > static_cast<long>(source->bytes_in_buffer)) {
        inCount -= static_cast<long>(source->bytes_in_buffer);
        FillInputBuffer(inInfo);
    }
    source->next_input_byte += inCount;
    source->bytes_in_buffer -= static_cast<size_t>(inCount);
}

} // namespace

// The rows buffer comes from JPOOL_IMAGE and belongs to libjpeg; rowsRead carries the count out of
// the guarded ReadScanlines.
struct InputDCTDecodeStream::DecoderContext {
    jpeg_decompress_struct info;
    KestrinJPGErrorManager error;
    jpeg_progress_mgr progress;
    JSAMPARRAY rows = nullptr;
    JDIMENSION rowsRead = 0;
    IByteReader* stream = nullptr;
    bool adobeMarker = false;
};

namespace {

using DecoderContext = InputDCTDecodeStream::DecoderContext;
using GuardedOperation = void (*)(DecoderContext*);

// Runs one libjpeg operation; false when libjpeg gave up on the data. The frames between the
// setjmp here and libjpeg's error hook hold nothing that needs destruction.
bool RunGuarded(DecoderContext* inContext, GuardedOperation inOperation)
{
    // setjmp returns nonzero only when a hook longjmps here, which happens after libjpeg has given
    // up.
    if (setjmp(inContext->error.landing))
        return false;
    inOperation(inContext);
    return true;
}

void RunOrThrow(DecoderContext* inContext, GuardedOperation inOperation)
{
    if (!RunGuarded(inContext, inOperation))
        throw KestrinJPGException();
}

void CreateDecompressor(DecoderContext* inContext)
{
    jpeg_create_decompress(&inContext->info);
    inContext->info.mem->max_memory_to_use = InputDCTDecodeStream::kMaxDecoderMemory;
    inContext->progress.progress_monitor = ProgressHook;
    inContext->info.progress = &inContext->progress;

    // Both blocks come from JPOOL_PERMANENT, so jpeg_destroy_decompress frees them. An allocation
    // failure goes through error_exit, which is why this runs guarded.
    KestrinJPGSourceManager* source = static_cast<KestrinJPGSourceManager*>((*inContext->info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&inContext->info), JPOOL_PERMANENT, sizeof(KestrinJPGSourceManager)));
    source->buffer = static_cast<JOCTET*>((*inContext->info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&inContext->info), JPOOL_PERMANENT, kSourceBufferSize));
    source->stream = inContext->stream;
    source->endedEarly = false;
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    inContext->info.src = &source->pub;
}

void StartDecompressor(DecoderContext* inContext)
{
    // TRUE demands an image, so a stream that holds only tables is an error that reaches
    // ErrorExitHook.
    jpeg_read_header(&inContext->info, TRUE);
    // As the header gives it: the colour transform is settled before the first scan.
    inContext->adobeMarker = inContext->info.saw_Adobe_marker;
    jpeg_start_decompress(&inContext->info);
    // For example, width 100 with 3 components gives 300 bytes per row, with rec_outbuf_height
    // such rows allocated.
    JDIMENSION rowSize = inContext->info.output_width * static_cast<JDIMENSION>(inContext->info.output_components);
    inContext->rows = (*inContext->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&inContext->info), JPOOL_IMAGE,
                                                           rowSize, static_cast<JDIMENSION>(inContext->info.rec_outbuf_height));
}

void ReadScanlines(DecoderContext* inContext)
{
    // The count is zeroed before the call, so a call that jumps out leaves no stale count from an
    // earlier batch.
    inContext->rowsRead = 0;
    inContext->rowsRead = jpeg_read_scanlines(&inContext->info, inContext->rows,
                                              static_cast<JDIMENSION>(inContext->info.rec_outbuf_height));
}

void FinishDecompressor(DecoderContext* inContext)
{
    jpeg_finish_decompress(&inContext->info);
}

} // namespace

InputDCTDecodeStream::InputDCTDecodeStream(IByteReader* inSourceStream) : mStream(inSourceStream)
{
}

InputDCTDecodeStream::~InputDCTDecodeStream()
{
    // A creation that failed was already destroyed in InitializeDecodingState, so the decompressor
    // is destroyed here only once.
    if (mIsInitialized)
        jpeg_destroy_decompress(&mDecoder->info);
    delete mStream;
}

OpStatus InputDCTDecodeStream::InitializeDecodingState()
{
    if (mIsInitialized)
        return eSuccess;
    if (!mStream) {
        mFailed = true;
        return eFailure;
    }
    mDecoder.reset(new DecoderContext());
    // jpeg_create_decompress needs err set before it runs, so the structures are zeroed and the
    // error manager is wired first.
    memset(&mDecoder->info, 0, sizeof(mDecoder->info));
    memset(&mDecoder->progress, 0, sizeof(mDecoder->progress));
    mDecoder->stream = mStream;
    mDecoder->info.err = jpeg_std_error(&mDecoder->error.pub);
    mDecoder->error.pub.error_exit = ErrorExitHook;
    mDecoder->error.pub.output_message = OutputMessageHook;
    try {
        RunOrThrow(mDecoder.get(), CreateDecompressor);
    } catch (const KestrinJPGException&) {
        TraceMessage("InputDCTDecodeStream::InitializeDecodingState, caught exception in jpg decoding");
        // Whatever libjpeg had set up before it gave up is released here.
        jpeg_destroy_decompress(&mDecoder->info);
        mDecoder.reset();
        mFailed = true;
        return eFailure;
    }
    mIsInitialized = true;
    return eSuccess;
}

OpStatus InputDCTDecodeStream::StartRead()
{
    try {
        RunOrThrow(mDecoder.get(), StartDecompressor);
    } catch (const KestrinJPGException&) {
        TraceMessage("InputDCTDecodeStream::StartRead, caught exception in jpg decoding");
        mFailed = true;
        return eFailure;
    }
    // The row size is recomputed as a size_t product and is used for the copies in Read.
    mRowSize = static_cast<size_t>(mDecoder->info.output_width) * static_cast<size_t>(mDecoder->info.output_components);
    mRowsInBuffer = 0;
    mCurrentRow = 0;
    mOffsetInRow = 0;
    mIsStarted = true;
    return eSuccess;
}

bool InputDCTDecodeStream::ReadNextRows()
{
    try {
        RunOrThrow(mDecoder.get(), ReadScanlines);
    } catch (const KestrinJPGException&) {
        TraceMessage("InputDCTDecodeStream::Read, caught exception in jpg decoding");
        mFailed = true;
        return false;
    }
    mRowsInBuffer = mDecoder->rowsRead;
    mCurrentRow = 0;
    mOffsetInRow = 0;
    if (mRowsInBuffer == 0) {
        // Cannot happen with a source that never suspends; stop rather than spin.
        TraceMessage("InputDCTDecodeStream::Read, jpg decoder gave no rows before the end of the image");
        mFailed = true;
        return false;
    }
    return true;
}

size_t InputDCTDecodeStream::Read(Byte* inBuffer, size_t inBufferSize)
{
    if (!mIsInitialized || mFailed || mIsFinished)
        return 0;
    // Starting is deferred to the first Read, so the header, and with it HasAdobeMarker, is known
    // only from then on.
    if (!mIsStarted && StartRead() != eSuccess)
        return 0;

    size_t produced = 0;
    while (produced < inBufferSize) {
        if (mCurrentRow >= mRowsInBuffer) {
            // Once every scanline is out, the loop stops with what it has, and the caller sees a
            // short read.
            if (mDecoder->info.output_scanline >= mDecoder->info.output_height)
                break;
            if (!ReadNextRows())
                break; // what was copied so far stays with the caller
        }
        // Rows are copied across calls. For example, with mRowSize 300 and a buffer of 1000, rows
        // 0 to 2 are copied whole and 100 bytes of row 3 follow, and the next Read resumes that
        // row at offset 100.
        size_t take = mRowSize - mOffsetInRow;
        if (take > inBufferSize - produced)
            take = inBufferSize - produced;
        memcpy(inBuffer + produced, mDecoder->rows[mCurrentRow] + mOffsetInRow, take);
        produced += take;
        mOffsetInRow += take;
        if (mOffsetInRow == mRowSize) {
            ++mCurrentRow;
            mOffsetInRow = 0;
        }
    }
    return produced;
}

bool InputDCTDecodeStream::HasMoreBytes()
{
    if (!mStream || !mIsInitialized || mFailed || mIsFinished)
        return false;
    // Before the first Read this is true: the image is not yet started, so rows remain.
    return !(mIsStarted && mCurrentRow >= mRowsInBuffer && mDecoder->info.output_scanline >= mDecoder->info.output_height);
}

bool InputDCTDecodeStream::HasWarnings() const
{
    // Data that ended early counts as damage even when libjpeg itself raised no warning.
    return mDecoder && (mDecoder->error.pub.num_warnings > 0 ||
                        reinterpret_cast<const KestrinJPGSourceManager*>(mDecoder->info.src)->endedEarly);
}

bool InputDCTDecodeStream::HasAdobeMarker() const
{
    return mIsStarted && mDecoder->adobeMarker;
}

OpStatus InputDCTDecodeStream::ReadToEnd()
{
    // HasMoreBytes being true here means rows are still left to read.
    if (!mIsStarted || mFailed || mIsFinished || HasMoreBytes())
        return eFailure;
    // The image's buffers go with it, the rows among them.
    mIsFinished = true;
    if (!RunGuarded(mDecoder.get(), FinishDecompressor)) {
        TraceMessage("InputDCTDecodeStream::ReadToEnd, jpg data after the last row is damaged");
        mFailed = true;
        return eFailure;
    }
    return eSuccess;
}
