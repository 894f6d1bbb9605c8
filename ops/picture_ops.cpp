// The picture operations.
#include "ops/picture_ops.h"

#include "core/file_names.h"
#include "core/shell.h"
#include "enhance/grey_threshold.h"
#include "enhance/histogram.h"
#include "res/string_ids.h"


namespace rastovec::ops {

namespace {

Result ReadFromFile(core::BinaryFile& file, core::DibImage& image, PictureInfo* info) {
    imageio::PictureReadResult read;
    const bool ok = imageio::ReadPicture(file, image, read);
    if (info) {
        info->format = read.format;
        info->warnings = read.warnings;
        info->bShort = ok && image.WasReadShort();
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
    core::Message message{res::IDS_ERROR_LOADING_BITMAP, std::string(title ? title : "") + "\n" + read.error};
    message.reason = read.error;
    return Failure(std::move(message));
}

bool IsScanName(const std::string& path) {
    const std::string ext = core::LowerAscii(core::ExtensionOf(path, core::ExtensionScope::FileName).value_or(""));
    return ext == ".png" || ext == ".tif" || ext == ".tiff";
}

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
        image.Clear();
        if (info) *info = {};
        core::Message message{res::IDS_ERROR_LOADING_BITMAP};
        message.path = path;
        message.reason = file.LastError();
        return Failure(std::move(message));
    }
    Result result = ReadFromFile(file, image, info);
    result.message.path = path;
    return result;
}

Result SavePicture(const std::string& path, const core::DibImage& image,
                   const std::function<void(unsigned statusId)>& status) {
    if (IsScanName(path)) {
        // The picture is always written as a BMP: under a scan's name it would pass for a PNG
        // or TIFF that no program can read, and replace the scan itself.
        return Failure(CannotOpenForSaving(path, "a picture is saved as BMP, not under a .png, .tif or .tiff name"));
    }
    core::SafeSaveFile file;
    if (!file.Open(path)) return Failure(CannotOpenForSaving(path, file.LastError()));
    if (status) status(res::IDS_SAVING);
    bool ok = image.Write(file);
    if (ok && status) status(res::IDS_READY);
    if (ok) ok = file.Commit();
    if (ok) return {};
    core::Message message{res::IDS_ERROR_SAVING_BITMAP};
    message.path = path;
    message.reason = file.LastError();
    // A picture that did not reach the disk leaves the target as it was.
    file.Discard();
    return Failure(std::move(message));
}

Result Grey(core::DibImage& image, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    return Finished(progress, since, enhance::ConvertToGrey(image, progress));
}

Result Threshold(core::DibImage& image, const ThresholdSettings& settings, core::ProgressSink& progress) {
    const size_t since = progress.Reported().size();
    return Finished(progress, since, enhance::Threshold(image, settings.lower, settings.upper, progress));
}

bool CountHistograms(const core::DibImage& image, Histograms& histograms) {
    auto& h = histograms.counts;
    return enhance::ComputeHistograms(image, h[0].data(), 256, h[1].data(), 256, h[2].data(), 256);
}

}  // namespace rastovec::ops
