// The picture operations.
#include "ops/picture_ops.h"

#include "core/shell.h"
#include "enhance/grey_threshold.h"
#include "enhance/histogram.h"
#include "imageio/picture_writer.h"
#include "res/string_ids.h"


namespace rastovec::ops {

namespace {

// Both ReadPicture overloads end here. info is filled before the outcome is judged, so a refused
// file still hands back its format and warnings.
Result ReadFromFile(core::BinaryFile& file, core::DibImage& image, PictureInfo* info) {
    imageio::PictureReadResult read;
    const bool ok = imageio::ReadPicture(file, image, read);
    if (info) {
        info->format = read.format;
        info->warnings = read.warnings;
        // Both flags describe a picture that is in image, so a refused read leaves them false
        // whatever the reader noted on the way.
        info->bShort = ok && image.WasReadShort();
        info->bReduced = ok && read.bReduced;
    }
    if (ok) return {};
    if (read.format == imageio::PictureFormat::Bmp) {
        core::Message message{res::IDS_ERROR_LOADING_BITMAP_MSG};
        message.reason = read.error;
        return Failure(std::move(message));
    }
    // The BMP message would send the user looking for the wrong fault: a scan is refused with
    // what its library found.
    const char* title = core::LoadResString(res::IDS_ERROR_LOADING_BITMAP);
    // The title may be null, and building a std::string from a null pointer is undefined, so an
    // empty one stands in and the text becomes a line break followed by the reason.
    core::Message message{res::IDS_ERROR_LOADING_BITMAP, std::string(title ? title : "") + "\n" + read.error};
    message.reason = read.error;
    return Failure(std::move(message));
}

// Without the format string the bare path becomes the first line of the text, so the user still
// sees which file was meant.
core::Message CannotOpenForSaving(const std::string& path, const std::string& reason) {
    const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT);
    core::Message message{res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT,
                          (format ? core::FormatText(format, path.c_str()) : path) + "\n" + reason};
    message.path = path;
    message.reason = reason;
    return message;
}

}  // namespace

Result ReadPicture(core::BinaryFile& file, core::DibImage& image, PictureInfo* info) {
    return ReadFromFile(file, image, info);
}

Result ReadPicture(const std::string& path, core::DibImage& image, PictureInfo* info) {
    core::DiskFile file;
    if (!file.Open(path, core::DiskFile::Mode::Read)) {
        // The reader does not run on this way out, so the picture and info are reset here;
        // otherwise the caller would keep those of an earlier read.
        image.Clear();
        if (info) *info = {};
        core::Message message{res::IDS_ERROR_LOADING_BITMAP};
        message.path = path;
        message.reason = file.LastError();
        return Failure(std::move(message));
    }
    Result result = ReadFromFile(file, image, info);
    // The shared reader knows only an open file, so the path is added afterwards, on success as
    // well as on failure.
    result.message.path = path;
    return result;
}

Result SavePicture(const std::string& path, const core::DibImage& image,
                   const std::function<void(unsigned statusId)>& status, PictureSaveReport* report) {
    const imageio::PictureFormat format = imageio::FormatForName(path);
    core::SafeSaveFile file;
    // Holds file by reference and reads its state when called, so each way out must call it after
    // its last step on the file.
    const auto tell = [&file, report] {
        if (report) *report = {file.TargetHolds(), file.KeptCopy(), file.OpenCancelled()};
    };
    if (!file.Open(path)) {
        tell();
        return Failure(CannotOpenForSaving(path, file.LastError()));
    }
    if (status) status(res::IDS_SAVING);
    std::string writerError;
    bool ok = imageio::WritePicture(file, image, format, writerError);
    if (ok && status) status(res::IDS_READY);
    // Commit runs only after a good write. If it fails, ok turns false and control falls through
    // to the same failure path as a bad write.
    if (ok) ok = file.Commit();
    if (ok) {
        tell();
        return {};
    }
    core::Message message{res::IDS_ERROR_SAVING_BITMAP};
    message.path = path;
    // The system's words when the file failed; otherwise why the picture could not be put
    // in this format.
    message.reason = !file.LastError().empty() ? file.LastError() : writerError;
    // A picture that did not reach the disk leaves the target as it was (or says what it holds).
    file.Discard();
    tell();
    return Failure(std::move(message));
}

Result Grey(core::DibImage& image, core::ProgressSink& progress) {
    // Counted before the engine runs, so that messages already in the sink can be told from those
    // of this run.
    const size_t since = progress.Reported().size();
    return Finished(progress, since, enhance::ConvertToGrey(image, progress));
}

Result Threshold(core::DibImage& image, const ThresholdSettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    // With the default bounds 0 and 0xFFFFFF, the range runs from 0 to 255 in each channel.
    return Finished(progress, since, enhance::Threshold(image, settings.lower, settings.upper, progress));
}

bool CountHistograms(const core::DibImage& image, Histograms& histograms) {
    auto& h = histograms;
    // Each 256 is the length of the array passed before it and must change along with the
    // Histograms type.
    return enhance::ComputeHistograms(image, h[0].data(), 256, h[1].data(), 256, h[2].data(), 256);
}

}  // namespace rastovec::ops
