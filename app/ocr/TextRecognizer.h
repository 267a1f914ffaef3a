#pragma once
// Recognises the text of one scanned image with Tesseract, once it has passed ImageFiles (a JPEG
// or PNG file within the bound) and a bound of its own on what recognition holds, which grows with
// the pixels (1.5 GiB at most; an A4 page at 600 dpi fits). The engine gets the pixels that
// ImageFiles decodes, those the preview shows: a scan the preview shows is read.
// Every call makes its own engine and releases it, the image and the text buffer on every path,
// so calls on several threads at once share nothing. The image is read before the engine is
// made: an unreadable scan never reaches the engine. A cancel flag, when given, is looked at
// between the steps and, during recognition, through the engine's monitor for each word;
// layout analysis cannot be interrupted.

#include <QString>

#include <atomic>

class TextRecognizer {
public:
    enum class Status {
        Recognized,          // text holds the recognised text (possibly empty)
        UnreadableImage,     // no scan was given
        RefusedImage,        // the scan cannot be decoded, or ImageFiles or the bound refused it; text
                             // says why, naming it
        MissingLanguageData, // the engine could not load the language's data
        Cancelled,           // the cancel flag was raised; no text
        RecognitionFailed,   // the engine failed on the image
    };

    struct Result {
        Status status = Status::Cancelled;
        // The recognised text, or the message that tells the user what failed.
        QString text;
    };

    // The program's own folder, where the build puts the language data.
    static QString DefaultDataPath();

    // dataPath is the folder holding "<languageCode>.traineddata"; empty means DefaultDataPath().
    // Memory that runs out fails the recognition (RecognitionFailed, saying so).
    Result ExtractTextFromImage(const QString& imagePath, const QString& languageCode,
                                const QString& dataPath = QString(),
                                const std::atomic<bool>* cancel = nullptr) const;

private:
    Result Recognize(const QString& imagePath, const QString& languageCode, const QString& dataPath,
                     const std::atomic<bool>* cancel) const;
};
