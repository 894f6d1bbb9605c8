// CRastoDoc: one open picture with everything that belongs to it: the picture and its display
// palette, the polylines traced from it with the feature-ID counter and two vectorisation
// statistics, and the three channel histograms, and the list of the views that show it. Free
// of any toolkit: the desktop wraps it.
#pragma once

#include "app/command_router.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/image_palette.h"
#include "imageio/picture_reader.h"
#include "vector/polyline.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::app {

class CRastoView;

class CRastoDoc : public CCmdTarget {
public:
    CRastoDoc();
    ~CRastoDoc() override;
    CRastoDoc(const CRastoDoc&) = delete;
    CRastoDoc& operator=(const CRastoDoc&) = delete;

    // --- polylines ---
    // Next feature ID from the counter; appends; returns 1.
    int AddPolyline(const vector::PointList& points);
    // Given ID, counter untouched; returns 1.
    int AddPolylineWithId(int32_t id, const vector::PointList& points);
    // Appends a polyline built elsewhere (the file reader), counter untouched.
    void AppendPolyline(std::unique_ptr<vector::CPolyline> polyline);
    // Destroys the first polyline with this ID and decrements the counter; nothing when none has it.
    void RemovePolylineById(int32_t id);
    // RemovePolylineById for each ID in turn, in one pass over the array: the k-th time an ID
    // comes, the k-th polyline with it goes (when there is one), and the counter drops once
    // for every polyline removed. Returns how many were removed.
    size_t RemovePolylinesById(const std::vector<int32_t>& ids);
    // Destroys every polyline and zeroes the counter and both statistics.
    void ClearPolylines();
    // The first polyline with this ID in array order, or null. Looked up in the ID index,
    // which the first lookup after a change builds: one thread at a time.
    vector::CPolyline* FindPolylineById(int32_t id) const;

    // Removing polylines one at a time from anywhere in the array: taking a slot out moves every
    // later one, which over a whole drawing is quadratic. MarkPolylineRemoved only notes the
    // slot (the polyline stays in it and the caller leaves it without vertices, so it draws
    // nothing); SweepMarkedPolylines destroys every marked polyline in one pass, the others
    // keeping their order, which leaves the array exactly as removing each slot at once would
    // have. The counter is not touched. Appending keeps the marks; the removals and
    // ClearPolylines sweep first; lookups by ID pass over marked slots.
    void MarkPolylineRemoved(size_t index);
    void SweepMarkedPolylines();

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
    // Writes the picture; on failure shows "Error Saving Bitmap File".
    bool SaveImage(core::BinaryFile& file);
    // Opens a picture file the way the framework opens a document: a file that cannot be
    // opened is reported (with its reason in *error) and false; a file that is no readable
    // picture leaves the document open with an empty image (LoadImage's messages, the reason
    // in *error) and returns true.
    bool OnOpenDocument(const std::string& path, std::string* error = nullptr);
    // Saves the picture as a BMP through the save layer (core::SafeSaveFile): links are
    // written through, devices directly, anything else through a temporary file that replaces
    // the target only when the write succeeded. A name ending in .png, .tif or .tiff (in any
    // case) is refused before anything is written, so BMP bytes never go under a scan's name.
    // On failure *error holds the reason and the document stays modified.
    bool OnSaveDocument(const std::string& path, std::string* error = nullptr);
    // The format the picture was read from, and why the last load failed ("" after success).
    imageio::PictureFormat GetSourceFormat() const { return m_sourceFormat; }
    const std::string& GetLoadError() const { return m_strLoadError; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Whether the polylines were traced, read or edited since they were last written by Save
    // Vector As. Kept apart from the picture's modified flag, which vector changes never set:
    // closing asks about each on its own, so hours of tracing are not lost without a word.
    bool IsVectorsModified() const { return m_bVectorsModified; }
    void SetVectorsModifiedFlag(bool modified = true) { m_bVectorsModified = modified; }

    // --- closing and saving (the framework's protocol) ---
    // Asks whether to save a modified picture (Yes, No, Cancel) and then whether to save
    // changed polylines; Yes saves. False when the user cancelled or a save did not succeed:
    // the document must then stay open.
    bool SaveModified();
    // Save Image: under the recorded path, or through Save As when there is none, the file is
    // read-only or the picture was read from a PNG or TIFF (which a BMP must not replace).
    // True when the picture reached the disk.
    bool DoFileSave();
    // Save Image As: the application's save-file dialog proposing the current path (for a
    // picture read from PNG or TIFF the path with ".bmp" in place of its extension), then the
    // save. False when cancelled or failed.
    bool DoSaveAs();
    // The name Save Image As proposes for this document.
    std::string ProposedSavePath() const;
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }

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

    // Hook the desktop sets: repaint the histogram window.
    std::function<void()> onHistogramsChanged;

    int32_t m_nLinesRemaining = 0;
    int32_t m_nLinesSaved = 0;
    core::DibImage m_dibImage;
    std::unique_ptr<core::ImagePalette> m_pPalette;
    int32_t m_nLastFeatureId = 0;
    // Which polylines, in which order, with which IDs changes only through the polyline
    // operations above, which keep the ID index in step; vertices may be edited in place, and
    // everyone may read the array.
    vector::PolylineArray m_polylines;
    std::array<std::array<int32_t, 256>, 3> m_histogram{};  // red, green, blue
    std::array<int32_t, 4> m_histogramMax{-1, -1, -1, -1};  // red, green, blue, largest of them

protected:
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    // One entry of the ID index: a feature ID and the array position of its first polyline.
    struct IdSlot {
        int32_t nId;
        size_t nPosition;
    };
    // The index is built on the first lookup after a change that moved polylines; appending
    // keeps it (an ID past the last, or one already in it, whose first polyline stays first).
    void BuildIdIndex() const;
    void NoteAppended();
    void DropIdIndex() { m_bIdIndexValid = false; }
    // The position of the first unmarked polyline with this ID, or m_polylines.size().
    size_t FirstPositionOf(int32_t id) const;

    mutable std::vector<IdSlot> m_idIndex;  // sorted by ID, one entry per ID
    mutable bool m_bIdIndexValid = false;
    std::vector<size_t> m_markedSlots;  // MarkPolylineRemoved's slots, not yet swept

    bool m_bModified = false;
    bool m_bVectorsModified = false;
    std::string m_strPathName;
    imageio::PictureFormat m_sourceFormat = imageio::PictureFormat::Bmp;
    std::string m_strLoadError;
    std::vector<CRastoView*> m_views;
};

}  // namespace rastovec::app
