#include "app/ocr/TextRecognizer.h"

#include "app/ImageFiles.h"
#include "app/OutOfMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <memory>
#include <new>

namespace {

struct EngineDeleter {
    void operator()(tesseract::TessBaseAPI* engine) const
    {
        engine->End();
        delete engine;
    }
};

bool IsRaised(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_acquire);
}

// The engine's monitor asks this before each word.
bool CancelRequested(void* cancel, int /*words*/)
{
    return IsRaised(static_cast<const std::atomic<bool>*>(cancel));
}

// Tesseract takes "deu+eng" as two languages and an empty code as English: only a plain code
// names the one language the user chose.
bool IsPlainLanguageCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

TextRecognizer::Result Failure(TextRecognizer::Status status, const char* message)
{
    return {status, QCoreApplication::translate("TextRecognizer", message)};
}

// What recognition holds grows with the pixels: the decoded image, Tesseract's copy, its grey and
// thresholded copies and what its layout analysis finds. Measured, a page of text takes about 16
// bytes a pixel in colour and 10 in grey, and dense patterns of small dots up to 50 (each dot a
// blob of its own). Counting 40 for every scan leaves an A4 page at 600 dpi (4960 x 7016) room.
const qint64 kRecognitionBytesPerPixel = 40;
const qint64 kMaxRecognitionBytes = qint64(3) << 29; // 1.5 GiB
// The engine takes a resolution in dots per inch, Qt gives one per metre; a file that gives none
// leaves Qt's default, and the engine estimates one from the text.
const double kMetresPerInch = 0.0254;

bool FitsRecognition(const QString& imagePath, const QSize& size, QString& reason)
{
    if (qint64(size.width()) * size.height() <= kMaxRecognitionBytes / kRecognitionBytesPerPixel)
        return true;
    reason = QCoreApplication::translate("TextRecognizer", "the image %1 is too large for text recognition: %2 x %3 "
                                                           "pixels take more than 1.5 GiB of memory to recognise")
                 .arg(QDir::toNativeSeparators(imagePath))
                 .arg(size.width())
                 .arg(size.height());
    return false;
}

// The decoded scan in a form the engine takes: 8-bit grey, or red, green, blue and alpha bytes
// (the alpha ignored).
QImage Pixels(QImage image)
{
    const bool gray = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16 ||
                      (image.depth() <= 8 && image.isGrayscale());
    image = std::move(image).convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888);
    // Qt gives a null image when it cannot allocate one.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

} // namespace

QString TextRecognizer::DefaultDataPath()
{
    return QCoreApplication::applicationDirPath();
}

TextRecognizer::Result TextRecognizer::ExtractTextFromImage(const QString& imagePath, const QString& languageCode,
                                                            const QString& dataPath,
                                                            const std::atomic<bool>* cancel) const
{
    // The engine, the image and the text are released on the way out.
    return WhenMemoryRunsOut([&] { return Recognize(imagePath, languageCode, dataPath, cancel); },
                             [](const QString& reason) {
                                 return Result{Status::RecognitionFailed,
                                               QCoreApplication::translate(
                                                   "TextRecognizer",
                                                   "Could not recognise the text of the scanned document: %1.")
                                                   .arg(reason)};
                             });
}

TextRecognizer::Result TextRecognizer::Recognize(const QString& imagePath, const QString& languageCode,
                                                 const QString& dataPath, const std::atomic<bool>* cancel) const
{
    if (IsRaised(cancel))
        return {Status::Cancelled, QString()};

    if (imagePath.isEmpty())
        return Failure(Status::UnreadableImage, "Could not read the scanned document.");
    // The scan passes the image gate and recognition's own bound before it is decoded, and is
    // decoded as the preview shows it, by the same reader.
    QFile file;
    ImageFiles::Header header;
    QString reason;
    QImage image;
    if (ImageFiles::Open(file, imagePath, reason) && ImageFiles::Check(file, imagePath, header, reason) &&
        FitsRecognition(imagePath, header.size, reason))
        image = ImageFiles::Decode(file, imagePath, header, reason);
    if (image.isNull())
        return {Status::RefusedImage,
                QCoreApplication::translate("TextRecognizer", "Could not read the scanned document: %1.").arg(reason)};
    image = Pixels(std::move(image));

    if (!IsPlainLanguageCode(languageCode))
        return Failure(Status::MissingLanguageData, "Could not read language data.");
    const QByteArray folder = QFile::encodeName(dataPath.isEmpty() ? DefaultDataPath() : dataPath);
    std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter> engine(new tesseract::TessBaseAPI);
    if (engine->Init(folder.constData(), languageCode.toUtf8().constData(), tesseract::OEM_DEFAULT) != 0)
        return Failure(Status::MissingLanguageData, "Could not read language data.");
    if (IsRaised(cancel))
        return {Status::Cancelled, QString()};

    // A scanned page may hold columns, headings and captions: the engine finds its blocks, as
    // its command line does, instead of reading the whole page as one block (its library default).
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    // The engine takes a copy; the decoded image goes before recognition needs its memory.
    engine->SetImage(image.constBits(), image.width(), image.height(), image.depth() / 8,
                     static_cast<int>(image.bytesPerLine()));
    if (image.dotsPerMeterX() != QImage(1, 1, QImage::Format_Mono).dotsPerMeterX())
        engine->SetSourceResolution(qRound(image.dotsPerMeterX() * kMetresPerInch));
    image = QImage();
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &CancelRequested;
    monitor.cancel_this = const_cast<std::atomic<bool>*>(cancel);
    const int recognized = engine->Recognize(&monitor);
    if (IsRaised(cancel))
        return {Status::Cancelled, QString()};
    if (recognized != 0)
        return Failure(Status::RecognitionFailed, "Could not recognise the text of the scanned document.");

    const std::unique_ptr<char[]> text(engine->GetUTF8Text());
    return {Status::Recognized, text ? QString::fromUtf8(text.get()) : QString()};
}
