// CRastoDoc: one open picture with everything that belongs to it: the picture and its display
// palette, the polylines traced from it with the feature-ID counter and two vectorisation
// statistics, and the three channel histograms, and the list of the views that show it. Free
// of any toolkit: the desktop wraps it.
#pragma once

#include "app/command_router.h"
#include "app/history.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/georef.h"
#include "core/image_palette.h"
#include "imageio/picture_reader.h"
#include "ops/picture_ops.h"
#include "vector/polyline.h"
#include "vector/vector_data.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rastovec::app {

class CRastoView;

class CRastoDoc : public CCmdTarget, public vector::CVectorData {
public:
    CRastoDoc();
    ~CRastoDoc() override;
    CRastoDoc(const CRastoDoc&) = delete;
    CRastoDoc& operator=(const CRastoDoc&) = delete;

    // --- histograms ---
    // Recounts the histograms, raises the maxima (never lowers them) and asks the histogram
    // window to repaint. Does nothing while m_bCountHistograms is false.
    void UpdateHistograms();
    // Whether the histograms are counted at all: a headless run that never shows them (the
    // batch tool's picture and conversion commands) turns the count after each operation off.
    bool m_bCountHistograms = true;

    // --- storage of the picture ---
    // Reads the picture (BMP, PNG or TIFF, told by the first bytes); on success rebuilds the
    // palette, updates the views, shows "Ready" and then each of the reader's warnings (only the
    // first page of several read) in a message box; on failure shows the loading message (for
    // a PNG or TIFF with the library's reason under it) and leaves the image empty.
    bool LoadImage(core::BinaryFile& file);
    // The display palette made anew from the picture (after it was read or replaced whole).
    void RebuildPalette();
    // Writes the picture; on failure shows "Error Saving Bitmap File".
    bool SaveImage(core::BinaryFile& file);
    // Opens a picture file the way the framework opens a document: a file that cannot be
    // opened is reported (with its reason in *error) and false; a file that is no readable
    // picture leaves the document open with an empty image (LoadImage's messages, the reason
    // in *error) and returns true.
    bool OnOpenDocument(const std::string& path, std::string* error = nullptr);
    // Saves the picture through the save layer (core::SafeSaveFile) in the format the name's
    // extension names (.png PNG, .tif and .tiff TIFF in any case, anything else BMP; see
    // ops::SavePicture): links are written through, devices directly, anything else through a
    // temporary file that replaces the target only when the write succeeded. On failure
    // *error holds the reason and the document stays modified.
    bool OnSaveDocument(const std::string& path, std::string* error = nullptr);
    // The format the picture was read from.
    imageio::PictureFormat GetSourceFormat() const { return m_sourceFormat; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Whether the polylines changed since Save Vector As last wrote them (IsVectorsModified)
    // is kept apart from the picture's modified flag, which vector changes never set: closing
    // asks about each on its own, so hours of tracing are not lost without a word.

    // --- closing and saving (the framework's protocol) ---
    // Asks whether to save a modified picture (Yes, No, Cancel) and then whether to save
    // changed polylines; Yes saves. False when the user cancelled or a save did not succeed:
    // the document must then stay open.
    bool SaveModified();
    // Save Image: under the recorded path, in the format its extension names (a scan read from
    // a PNG or TIFF stays one), or through Save As when there is no path, the file is
    // read-only or only part of it was read (the first page of several, which saving in place
    // would make the only one). True when the picture reached the disk.
    bool DoFileSave();
    // Save Image As: the application's save-file dialog proposing the current path, then the
    // save in the format the chosen name's extension names. False when cancelled or failed.
    bool DoSaveAs();
    // The name Save Image As proposes for this document.
    std::string ProposedSavePath() const;
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    // What the document is called: its file's name, or for one that has no file yet (a
    // picture pasted into a new document) the name it was given, "Rasto1", "Rasto2", ...
    std::string GetTitle() const;
    void SetTitle(const std::string& title) { m_strTitle = title; }

    // --- views ---
    // Views join and leave the list themselves (CRastoView's constructor and destructor).
    void AddView(CRastoView* view);
    void RemoveView(CRastoView* view);
    const std::vector<CRastoView*>& GetViews() const { return m_views; }
    // Tells every view but the sender (null: every view) that the document changed.
    void UpdateAllViews(CRastoView* sender, int32_t hint = 0);

    // --- commands (the document's command table) ---
    // 57603 "&Save Image": saves the picture under its recorded path (DoFileSave).
    void OnFileSave();
    // 57604 "Save Image &As...": DoSaveAs.
    void OnFileSaveAs();
    // 32787 "Save V&ector As..." and 32793 "Open Vec&tor...", with the application's file
    // dialog for vector files.
    void OnFileSaveVectorAs();
    void OnFileOpenVector();

    // --- georeferencing ---
    // The picture's pixel-to-map transform and CRS: read when the picture opens (its GeoTIFF
    // tags, else a world file beside it; a world file that cannot be used gives one warning),
    // set by Georeference (Scaling/Offset)...; none: the document is in pixels.
    std::optional<core::Georeferencing> m_georef;
    // 32869 "Save &World File As...": the six-line world file of the transform, under the name
    // proposed from the picture's (core::ProposedWorldFileName); enabled when georeferenced.
    void OnFileSaveWorldFile();
    void OnUpdateFileSaveWorldFile(CommandUi& ui);

    // --- undo and redo ---
    // Every command that changes the picture or the polylines is one step of the history:
    // BeginStep before the change (false: the step could not be kept, the user was asked and
    // chose not to run the command), EndStep after it (changed: whether the document changed).
    bool BeginStep(unsigned commandId, StepParts parts, RowSpan rows = {});
    void EndStep(bool changed, StepParts parts);
    // 57643 "&Undo" and our Redo: the last step taken back or done again, views and histograms
    // brought up to date; the entries name the step ("&Undo Despeckle\tCtrl+Z").
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CommandUi& ui);
    void OnUpdateEditRedo(CommandUi& ui);
    // What a step of this command is called: its menu entry without "&", "..." and the key.
    static std::string StepName(unsigned commandId);
    CHistory m_history;

    // Hook the desktop sets: repaint the histogram window.
    std::function<void()> onHistogramsChanged;

    core::DibImage m_dibImage;
    std::unique_ptr<core::ImagePalette> m_pPalette;
    ops::Histograms m_histogram{};  // red, green, blue
    std::array<int32_t, 4> m_histogramMax{-1, -1, -1, -1};  // red, green, blue, largest of them

protected:
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    bool m_bModified = false;
    std::string m_strPathName;
    std::string m_strTitle;
    imageio::PictureFormat m_sourceFormat = imageio::PictureFormat::Bmp;
    // The file holds more than the picture read from it, until the picture is saved.
    bool m_bReadInPart = false;
    std::string m_strLoadError;
    std::vector<CRastoView*> m_views;
};

}  // namespace rastovec::app
