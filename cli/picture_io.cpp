// rastovec-cli: opening and saving pictures through the document.
#include "cli/picture_io.h"

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "cli/progress_line.h"
#include "cli/signals.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <cstdio>

namespace rastovec::cli {

bool OpenPicture(app::CRastoDoc& doc, const std::string& path) {
    std::string error;
    if (!doc.OnOpenDocument(path, &error)) {
        // The file could not be opened: the desktop's framework would say so in its own box.
        std::fprintf(stderr, "%s\n%s: %s\n", core::LoadResString(res::IDS_ERROR_LOADING_BITMAP), path.c_str(),
                     error.c_str());
        return false;
    }
    const core::DibImage& image = doc.m_dibImage;
    if (image.IsEmpty()) {
        // The document has shown its loading message; the reader knows why.
        std::fprintf(stderr, "%s: %s\n", path.c_str(), doc.GetLoadError().c_str());
        return false;
    }
    if (image.WasReadShort())
        std::fprintf(stderr, "rastovec-cli: warning: %s is shorter than its header says; the missing bytes read as 0\n",
                     path.c_str());
    return true;
}

bool SavePicture(app::CRastoDoc& doc, const std::string& path) {
    std::string error;
    if (doc.OnSaveDocument(path, &error)) return true;
    // The document's message box has said what failed (echoed above); the system's reason
    // follows on a line of its own.
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.empty() ? "the picture was not written in full" : error.c_str());
    return false;
}

int FinishWithPicture(app::CRastoDoc& doc, const std::string& out) {
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    // A signal during the save lets it end: either OUT is replaced in full or it stays as it
    // was, and the temporary file is gone in both cases.
    const bool saved = SavePicture(doc, out);
    if (WasInterrupted()) return ReportInterrupted(saved ? out + " was written" : NotWritten(out));
    return saved ? kExitOk : kExitFailed;
}

int RunPictureCommand(CommandContext& ctx, const std::string& in, const std::string& out,
                      const std::function<void(app::CRastoView&)>& command) {
    app::CRastoDoc doc;
    doc.m_bCountHistograms = false;  // nothing here shows them
    if (!OpenPicture(doc, in)) return kExitUsage;
    app::CRastoView view(doc);
    command(view);
    if (const int status = ExitAfterViewCommand(ctx, view, out); status >= 0) return status;
    return FinishWithPicture(doc, out);
}

int ExitAfterViewCommand(CommandContext& ctx, const app::CRastoView& view, const std::string& out, const char* hint) {
    EndProgressLine();
    // A cancel leaves the picture unchanged or half changed; neither is the result.
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    if (!view.m_nLastResult) {
        std::fprintf(stderr, "%s\n", ctx.platform.StatusText(core::StatusPane::Message).c_str());
        if (hint && view.m_bLastCrowded) std::fprintf(stderr, "%s\n", hint);
        return kExitFailed;
    }
    return -1;
}

}  // namespace rastovec::cli
