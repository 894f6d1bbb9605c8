// Printing a view: the print dialog, print preview and page set-up, and printing into a PDF
// file. Each page is drawn by the view's renderer, as the window draws; one picture pixel
// becomes m_fZoom printer dots.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace rastovec::app {
class CRastoView;
}

namespace rastovec::desktop {

class ViewRenderer;
class ViewWidget;

bool PrintView(ViewWidget& view, QWidget* parent);          // 57607 print dialog + print
void PrintPreviewView(ViewWidget& view, QWidget* parent);   // 57609
void PrintSetup(QWidget* parent);                           // 57606 page set-up
bool PrintViewToFile(ViewWidget& view, const QString& pdfPath);  // for tests

// The view rectangles of the pages, row by row, left to right: the view's whole scroll size cut
// into pieces of the page's size (one page at least).
std::vector<QRect> PageAreas(const app::CRastoView& view, QSize page);
// Draws every page of the view onto `painter`, each page's area at the painter's origin; between
// two pages `newPage` turns to the next one (false stops the printing). False when the page
// has no size or a new page could not be had.
bool DrawPages(ViewRenderer& renderer, const app::CRastoView& view, QPainter& painter, QSize page,
               const std::function<bool()>& newPage);

}  // namespace rastovec::desktop
