// The picture operations: reading a picture of any supported format, saving it as BMP, PNG or
// TIFF, grey scale, thresholding and the channel histograms. Each works on a plain
// core::DibImage; the long ones report to the progress sink they are given and return a Result
// (ops/result.h).
// Nothing here needs an application object, a platform or a view.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "imageio/picture_reader.h"
#include "ops/result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rastovec::ops {

// What a read learnt besides the picture.
struct PictureInfo {
    imageio::PictureFormat format = imageio::PictureFormat::Bmp;
    std::vector<std::string> warnings;  // to tell the user once the picture is in
    bool bShort = false;                // a BMP shorter than its header says (the rest read as 0)
    bool bReduced = false;              // the file holds more than the picture (16 bits, opacity)
};

// Reads the picture at path (BMP, PNG or TIFF, told by the first bytes) into image. Done with
// the picture in image; Failed with image empty and one of these messages:
//   - the file cannot be opened: IDS_ERROR_LOADING_BITMAP, reason = the system's, path;
//   - a BMP the reader refuses: IDS_ERROR_LOADING_BITMAP_MSG, reason = the reader's;
//   - a PNG or TIFF refused: IDS_ERROR_LOADING_BITMAP with text "title\nreason", reason = the
//     library's.
// info (when given) is filled in on both ways out.
Result ReadPicture(const std::string& path, core::DibImage& image, PictureInfo* info = nullptr);
// The same from an open file's current position (no path: the open step cannot fail).
Result ReadPicture(core::BinaryFile& file, core::DibImage& image, PictureInfo* info = nullptr);

// What a save left at its target (core::SafeSaveFile): what the target holds, where the whole
// new content was kept when copying it over a file saved in place failed part way, and
// whether the open was a wait for a FIFO's reader that a cancel ended (nothing was written).
struct PictureSaveReport {
    core::TargetContent target = core::TargetContent::Old;
    std::string kept;
    bool bOpenCancelled = false;
};

// Saves the picture at path in the format its extension names (case-free: .png PNG, .tif and
// .tiff TIFF, anything else BMP; see imageio/picture_writer.h for how each picture is laid out)
// through the save layer (a temporary file that replaces the target only once complete; links
// written through, devices directly; in a folder that refuses new files, a temporary file in
// the temporary folder copied over the target once complete). status, when given, hears
// IDS_SAVING before the write and IDS_READY after a good write (before the file is committed).
// report, when given, says what the target holds. Failed, the target as it was unless report
// says otherwise, with:
//   - a file that cannot be opened: IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT with text
//     "format(path)\nreason", path and reason;
//   - a write or commit that failed: IDS_ERROR_SAVING_BITMAP, reason = the system's when the
//     file failed, else the writer's for a PNG or TIFF ("there is no picture" for an empty
//     one) and "" for a BMP the picture's writer refused (an empty one).
Result SavePicture(const std::string& path, const core::DibImage& image,
                   const std::function<void(unsigned statusId)>& status = {}, PictureSaveReport* report = nullptr);

// Grey scale of the picture (enhance::ConvertToGrey). Failed without a message when the
// picture has no pixels or memory ran out; with IDS_IMAGE_DEPTH_TOO_LOW below 8 bits.
Result Grey(core::DibImage& image, core::ProgressSink& progress);

// Thresholding by colour range (enhance::Threshold): bounds packed as red + 256 green +
// 65536 blue. Failed without a message when the picture has no pixels or memory ran out.
struct ThresholdSettings {
    uint32_t lower = 0;
    uint32_t upper = 0xFFFFFF;
};
Result Threshold(core::DibImage& image, const ThresholdSettings& settings, core::ProgressSink& progress);

// The three channel histograms of the picture (red, green, blue; 256 counts each). False for
// a picture without pixels, which leaves the counts as they were.
using Histograms = std::array<std::array<int32_t, 256>, 3>;
bool CountHistograms(const core::DibImage& image, Histograms& histograms);

}  // namespace rastovec::ops
