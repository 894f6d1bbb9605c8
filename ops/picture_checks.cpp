// The checks of the raster operations.
#include "ops/picture_checks.h"

#include "enhance/picture_access.h"
#include "res/string_ids.h"

namespace rastovec::ops {

// An engaged optional is the failure for the caller to return as it stands; nullopt lets it go on.
// Presence and size are tested before depth, so an absent picture gets the no-picture message.
std::optional<Result> CheckRasterPicture(const core::DibImage& image) {
    if (image.IsEmpty() || image.GetBits() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return Failure(core::MessageOf(res::IDS_CLEAN_NO_PICTURE));
    if (!enhance::HasReadablePixels(image)) return Failure(core::MessageOf(res::IDS_CLEAN_DEPTH_NOT_TAKEN));
    return std::nullopt;
}

Result NoMemoryFailure() { return Failure(core::MessageOf(res::IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND)); }

}  // namespace rastovec::ops
