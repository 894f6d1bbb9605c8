// rastovec-cli: reading and saving pictures by the picture operations.
#include "cli/picture_io.h"

#include "cli/command.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "core/binary_file.h"
#include "core/shell.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"

#include <cstdio>

namespace rastovec::cli {

bool OpenPicture(const std::string& path, core::DibImage& image) {
    core::DiskFile file;
    if (!file.Open(path, core::DiskFile::Mode::Read)) {
        // A signal that ended the wait for a FIFO's writer is no fault of the file.
        if (file.Cancelled()) return false;
        // The file could not be opened: the desktop's framework would say so in its own box.
        std::fprintf(stderr, "%s\n%s: %s\n", core::LoadResString(res::IDS_ERROR_LOADING_BITMAP), path.c_str(),
                     file.LastError().c_str());
        return false;
    }
    ops::PictureInfo info;
    const ops::Result read = ops::ReadPicture(file, image, &info);
    if (read.Succeeded()) {
        for (const std::string& warning : info.warnings) PrintLine(warning);
    } else {
        // The desktop's loading message; a reason it ends with (a scan's) comes once, below,
        // after the file's name.
        std::string text = read.message.Text();
        const std::string& reason = read.message.reason;
        if (!reason.empty() && text.size() > reason.size() && text.ends_with("\n" + reason))
            text.resize(text.size() - reason.size() - 1);
        PrintLine(text);
    }
    if (image.IsEmpty()) {
        // The reader knows why.
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.message.reason.c_str());
        return false;
    }
    if (info.bShort)
        std::fprintf(stderr, "rastovec-cli: warning: %s is shorter than its header says; the missing bytes read as 0\n",
                     path.c_str());
    return true;
}

bool SavePicture(const std::string& path, const core::DibImage& image, ops::PictureSaveReport* report) {
    ops::PictureSaveReport local;
    if (!report) report = &local;
    const ops::Result saved = ops::SavePicture(path, image, {}, report);
    if (saved.Succeeded()) return true;
    // A signal ended the wait for a FIFO's reader: nothing failed, nothing was written.
    if (report->bOpenCancelled) return false;
    // What failed in the desktop's words, then the system's reason on a line of its own (a
    // picture that cannot be written at all has none: the message's title stands for it).
    PrintLine(saved.message.Text());
    const char* fallback = core::LoadResString(res::IDS_ERROR_SAVING_BITMAP);
    const std::string& reason = saved.message.reason;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), !reason.empty() ? reason.c_str() : fallback ? fallback : "");
    if (report->target != core::TargetContent::Old)
        std::fprintf(stderr, "rastovec-cli: %s\n", WhatIsLeft(path, report->target, report->kept).c_str());
    return false;
}

int NotRead(std::string_view left) { return WasInterrupted() ? ReportInterrupted(left) : kExitUsage; }

int FinishWithPicture(const core::DibImage& image, const std::string& out) {
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    // A signal during the save lets it end: either OUT is replaced in full or it stays as it
    // was, and the temporary file is gone in both cases.
    ops::PictureSaveReport report;
    const bool saved = SavePicture(out, image, &report);
    if (WasInterrupted()) return ReportInterrupted(saved ? out + " was written" : WhatIsLeft(out, report.target, report.kept));
    return saved ? kExitOk : kExitFailed;
}

int ExitAfterOperation(const ops::Result& result, const std::string& out, unsigned failedId, const char* hint) {
    EndProgressLine();
    // A cancel leaves the picture unchanged or half changed; neither is the result.
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    if (!result.Succeeded()) {
        if (const char* text = failedId ? core::LoadResString(failedId) : nullptr) std::fprintf(stderr, "%s\n", text);
        if (hint && result.bCrowded) std::fprintf(stderr, "%s\n", hint);
        return kExitFailed;
    }
    return -1;
}

int RunPictureCommand(const std::string& in, const std::string& out, unsigned failedId,
                      const PictureOperation& operation) {
    core::DibImage image;
    if (!OpenPicture(in, image)) return NotRead(NotWritten(out));
    StderrProgress progress;
    const ops::Result result = operation(image, progress);
    if (const int status = ExitAfterOperation(result, out, failedId); status >= 0) return status;
    return FinishWithPicture(image, out);
}

}  // namespace rastovec::cli
